#pragma once
namespace fh {

// The castle characters; also the index of per-character state.
enum class RoleType { Brisenne = 0, Zuve = 1, Arthur = 2, Cat = 3, Tina = 4, None = 5 };

}  // namespace fh
