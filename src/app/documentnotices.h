#pragma once

#include "files/scheduledocument.h"

class QWidget;

// Tells the user what a step on the schedule has to tell, box after box
// above `owner`; where nobody may be asked (`mayShowBox` false: the program
// is ending from outside), the words go to standard error instead. Gives
// whether the step succeeded.
bool TellDocumentOutcome(QWidget *owner, const DocumentOutcome &outcome, bool mayShowBox = true);
