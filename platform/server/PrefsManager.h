#pragma once
// A place for preference helpers of the kit; it has none. Preferences are host::Prefs.
namespace fh::Utils {

class PrefsManager final {};

}  // namespace fh::Utils
