#pragma once

// Words the core's own texts (a load's reasons, port hints, a failed write's
// details) through Qt's translations, as the program's windows and console
// lines are; InEnglish puts the English texts back.
void WordCoreTextsForOperator();
void WordCoreTextsInEnglish();
