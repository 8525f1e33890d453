#pragma once

// The forms layer: an application object, forms read from form resources, and the controls
// they hold. Each port shows them with its platform's own controls.

#include "Application.h"
#include "Button.h"
#include "Control.h"
#include "Form.h"
#include "FormReader.h"
#include "Label.h"
#include "Panel.h"
#include "RadioButton.h"
#include "SpeedButton.h"
