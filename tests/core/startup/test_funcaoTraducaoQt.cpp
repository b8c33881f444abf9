#include "core/startup/funcaoTraducaoQt.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

// Qt's standard texts come out in Portuguese once the translator is installed (the setup
// installs Qt's translations), and in English again without it.
TEST(TraducaoQt, TextosDoQtEmPortugues)
{
    const auto cancelar = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const auto abrir = [] { return QCoreApplication::translate("QFileDialog", "&Open"); };
    ASSERT_EQ(cancelar(), "Cancel");
    QTranslator* t = instalarTraducaoQt();
    ASSERT_NE(t, nullptr) << "qtbase_pt_BR.qm não está instalado";
    EXPECT_EQ(cancelar(), "Cancelar");
    EXPECT_EQ(abrir(), "&Abrir");
    QCoreApplication::removeTranslator(t);
    delete t;
    EXPECT_EQ(cancelar(), "Cancel");
}
