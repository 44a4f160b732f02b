// Compiled into the libraries that must not reach the devices (see
// rez_forbid_device_layer in RezLibrary.cmake): it fails when the device
// layer's headers are on their include path.

#if __has_include("comm/ByteStream.h")
#error "this library must not see the device layer: talk to the logger session instead (or link comm PRIVATE below it)"
#endif
