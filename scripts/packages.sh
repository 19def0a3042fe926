# Debian packages, by what needs them. Sourced by the README's commands.
BUILD_PACKAGES=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libx11-dev
                libfontconfig-dev fonts-dejavu-core)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xauth xdotool openbox wmctrl imagemagick x11-utils
               desktop-file-utils appstream clang libclang-rt-14-dev valgrind clang-format)
# Building and checking the Debian package (scripts/deb.sh).
DEB_PACKAGES=(build-essential debhelper devscripts lintian dpkg-dev)
