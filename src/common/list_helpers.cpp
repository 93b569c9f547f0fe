#include "common/list_helpers.h"

#include "platform/forms/list_box.h"

#include <QSet>

namespace kelvane {

void RemoveDuplicates(forms::ListBox& list) {
    // Comparing each entry with every later one and removing the equal ones keeps exactly the first
    // occurrence of each text; one pass with a set of the texts seen gives the same list without the
    // quadratic comparisons on a long playlist.
    const QStringList entries = list.items();
    QSet<QString> seen;
    QList<int> duplicates;
    for (int i = 0; i < entries.size(); ++i) {
        if (seen.contains(entries[i]))
            duplicates.append(i);
        else
            seen.insert(entries[i]);
    }
    // From the last, so the positions still to remove do not move.
    for (auto it = duplicates.crbegin(); it != duplicates.crend(); ++it)
        list.RemoveItem(*it);
}

} // namespace kelvane
