#pragma once
// What the detection pass and the automatic read-out need of the REZ 128
// control. The REZ 128 side plugs in through this interface; until it does,
// the passes look for a REZ 500 only.

namespace logger {

class Rez128Side {
public:
    virtual ~Rez128Side() = default;
    // The REZ 128 half of one detection pass.
    virtual void ChkREZ128() = 0;
    // The side-bar buttons, run by the automatic read-out exactly as a click
    // runs them (with their own questions and checks).
    virtual void cbStop_Click() = 0;
    // True when the readings were downloaded and saved: only then may the
    // automatic start after a download erase the logger.
    virtual bool cbDownload_Click() = 0;
    virtual void cbStart_Click() = 0;
};

} // namespace logger
