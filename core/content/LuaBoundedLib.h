#pragma once
// The library functions of the sandbox whose work grows with their arguments, written so that they
// pay into the run's budget as they go. Lua's count hook never runs inside a library function, so a
// pattern that backtracks (string.find(s, ("a-"):rep(40) .. "b")), string.rep of an empty string a
// huge number of times or table.move over a huge range would otherwise run past every limit.
struct lua_State;

namespace fh {

// Replaces string.find, match, gmatch, gsub and rep, and table.insert, remove and move, in the string
// and table libraries already in the global table. They behave as Lua's own and charge their work
// through LuaSandbox::Charge, which raises the run's error once a limit is passed.
void OpenBoundedLibrary(lua_State* L);

}  // namespace fh
