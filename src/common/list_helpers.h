// Helpers over the forms list box shared by the search, the file browser and the open-file window.
#pragma once

namespace kelvane {
namespace forms {
class ListBox;
}

// Removes every entry whose text equals (case-sensitively) an earlier entry's, so that the first
// occurrence of each text stays and the rest keep their order. Raises no Click; a selected entry that
// stays remains selected, a removed one leaves no selection.
void RemoveDuplicates(forms::ListBox& list);

} // namespace kelvane
