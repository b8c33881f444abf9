// A counter that scans on and on until it is killed: the point-of-sale screen reads the two
// codes in turn, says "lida <line id>" as each line shows on the grid and "gravada <line id>"
// as the screen reports its write stored, then scans the next. The test sends SIGKILL in the
// middle of it, right after a line showed.
// Arguments: program folder, database file (embedded), company, property, cash register,
// the two codes, and "dialogo" for scans confirmed by the line dialog (automatic inclusion).
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/balcao/windows/uPDVTela.h"
#include "sales/documento/windows/uComerciosPreco.h"
#include "sales/windows/janelasVendas.h"
#include "support/processoFilho.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 8 && !(a.size() == 9 && a[8] == QLatin1String("dialogo"))) return 2;
    if (!abrirBancoDoFilho(a[1], a[2])) return 1;
    SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = QStringLiteral("dono");
    SessaoGlobal.usuarioNome = QStringLiteral("DONO");
    SessaoGlobal.empresaId = a[3];
    SessaoGlobal.imovelId = a[4];
    SessaoGlobal.caixaId = a[5];

    TformPDVTela* tela = janelaPDV();
    QObject::connect(tela, &TformPDVTela::linhaGravada, [](const QString& id, bool gravada) {
        std::printf("%s %s\n", gravada ? "gravada" : "falhou", qPrintable(id));
        std::fflush(stdout);
    });
    if (a.size() == 9) {
        registrarDialogoLinha();
        tela->CheckformComerciosFormularioAutoClose->setChecked(true);
    }
    tela->comercioid.clear();
    tela->show();
    QCoreApplication::processEvents();
    for (int i = 0;; ++i) {
        const int antes = tela->GridItens->modelo()->linhas();
        tela->edPesquisa->setText(a[6 + i % 2]);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(tela->edPesquisa, &enter);
        if (tela->GridItens->modelo()->linhas() != antes + 1) return 3;
        std::printf("lida %s\n", qPrintable(tela->GridItens->modelo()->valor(antes, "id").toString()));
        std::fflush(stdout);
        QCoreApplication::processEvents();
        if (i > 1000) QThread::sleep(60);
    }
}
