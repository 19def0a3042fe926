/*
 * Permits deferring from construction on; a resize erases only on request and after the new size
 * was accepted.
 */
#include "toolkit/VirtualDevice.h"

VirtualDevice::VirtualDevice(const OutputDevice& /*rRefDevice*/, uint16_t /*nBitCount*/) {
    ImplAllowDeferring();
}

VirtualDevice::~VirtualDevice() = default;

BOOL VirtualDevice::SetOutputSizePixel(const Size& rSize, BOOL bErase) {
    if (!ImplSetSize(rSize))
        return FALSE;
    if (bErase)
        Erase();
    return TRUE;
}
