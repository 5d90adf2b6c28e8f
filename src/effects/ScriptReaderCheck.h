#pragma once

// Whether a script reader is installed: the default value of
// HKEY_LOCAL_MACHINE\SOFTWARE\AviSynth in the settings file reads as a
// non-empty text. The install step creates that key for the program's own
// reader; a user who removes it gets the creator's warning banner back.
namespace ScriptReaderCheck {

bool Installed();

} // namespace ScriptReaderCheck
