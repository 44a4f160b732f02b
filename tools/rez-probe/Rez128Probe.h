#pragma once
// The REZ 128 half of rez-probe: the FTDI devices libftdi finds with their
// USB texts, then, on the one the program would open, its EEPROM texts and
// the three read-only questions "V", "A" and "Z", raw and decoded.

namespace rezprobe {

// True when a REZ 128 was found and answered all three questions.
bool ProbeRez128();

} // namespace rezprobe
