#pragma once
#include <cstdint>

#include "OutputDevice.h"
#include "Types.h"

// An off-screen device, compatible with a reference device. Its background is white.
class VirtualDevice : public OutputDevice {
public:
    explicit VirtualDevice(const OutputDevice& rRefDevice, uint16_t nBitCount = 0);
    ~VirtualDevice() override;

    // Resizes the device; with bErase set the whole device is erased to its background.
    BOOL SetOutputSizePixel(const Size& rSize, BOOL bErase = TRUE);
};
