/*
 * Shows a notice through MessageBox with its own title, text and icon.
 */
#include "rt/notice.h"

namespace rt {

void Show(const Notice& n) { MessageBox(n.title, n.text, n.icon); }

}  // namespace rt
