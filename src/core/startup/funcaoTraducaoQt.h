#pragma once

class QTranslator;

// Qt's own texts (the file, save and print dialogs, the standard buttons of the message boxes,
// the command-line help) in Brazilian Portuguese, whatever the machine's language. Every
// program calls it once at start, after its application object exists. The translator belongs
// to the application; nullptr when Qt's translation file is not installed, and the texts then
// stay in English.
QTranslator* instalarTraducaoQt();
