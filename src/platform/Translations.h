// Qt's own texts (standard buttons, file, folder and colour dialogs, the
// edit controls' context menus) in Japanese, as the rest of the program.
#pragma once

// Loads Qt's Japanese translations (qtbase_ja from Qt's translations folder)
// into the running application, once; later calls do nothing. False when
// they are not installed: Qt's texts then stay in English.
bool InstallQtJapanese();
