// Text from the line, or from a file, made safe to show: nothing of it may drive a terminal, a notification's
// markup or a table. Valid UTF-8 is kept; control characters (C0, DEL, C1), the line and paragraph separators
// and the bidirectional controls, and every byte that is not UTF-8, become visible \xNN codes, one per byte, as
// the receiver already shows a name's odd bytes (receiver/message_recu.cpp). The text a caller reads therefore
// never holds an escape sequence, a newline or a byte that reorders what follows.
#pragma once

#include <string>
#include <string_view>

namespace appels {

// The text with each unsafe byte as \xNN (upper-case hex).
std::string visible(std::string_view texte);

// visible(), then <, > and & as entities: the body of a freedesktop notification, which the service may read
// as markup.
std::string pour_balisage(std::string_view texte);

}  // namespace appels
