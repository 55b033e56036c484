/*
 * Each text-number overload looks its text up and forwards to the string overload.
 */
#include "shell/Messages.h"

#include "text/ULanguage.h"

namespace qs480 {

void Messages::error(int textId) { error(Text(textId)); }
void Messages::warning(int textId) { warning(Text(textId)); }
bool Messages::confirm(int textId) { return confirm(Text(textId)); }

} // namespace qs480
