#pragma once

namespace vcl::qt {

// Tells assistive technology what the forms layer's own kinds of window and control are,
// where Qt's defaults for their Qt classes would say otherwise. Needs the QApplication.
void installAccessibility();

} // namespace vcl::qt
