# Debian packages, by what needs them. Sourced by the README's commands.
BUILD_PACKAGES=(cmake g++ make pkg-config libsdl2-dev libpng-dev libsdl2-ttf-dev
                libx11-dev libxrender-dev libxext-dev libfontconfig-dev fonts-dejavu-core)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xauth xdotool openbox wmctrl imagemagick x11-utils pulseaudio
               fluxbox icewm xfwm4 metacity dbus-daemon weston libdecor-0-plugin-1-cairo x11-xserver-utils
               desktop-file-utils appstream clang libclang-rt-14-dev valgrind clang-format
               emscripten libstb-dev chromium python3 python3-fonttools)
# Building and checking the Debian package (scripts/deb.sh).
DEB_PACKAGES=(build-essential debhelper devscripts lintian dpkg-dev git libgtest-dev libstb-dev imagemagick python3
              xvfb xauth xdotool x11-utils appstream desktop-file-utils man-db)
# The browser build (scripts/web.sh). Its test drives chromium through puppeteer-core, which npm
# installs; npm itself comes from Debian only where no npm is installed (scripts/web-test.sh).
# The page's font is cut to the texts' characters with fonttools (tools/web/subset-font.py).
WEB_PACKAGES=(emscripten libstb-dev python3 python3-fonttools)
# The peer that bench/report.sh --peer measures beside the program.
PEER_PACKAGES=(xinv3d)
