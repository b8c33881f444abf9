// A counter that scans on and on until it is killed: the point-of-sale screen reads the two
// codes in turn, says "lida <line id>" as each line shows on the grid and "gravada <line id>"
// as the screen reports its write stored, then scans the next. The test sends SIGKILL in the
// middle of it, right after a line showed.
// Arguments: program folder, database file (embedded), company, property, cash register,
// the two codes, and "dialogo" for scans confirmed by the line dialog (automatic inclusion).
//
// With "totais" instead, it scans two lines and waits for both to be reported stored; then,
// from a connection of its own, it holds the row "trava" the test's trigger on the sale's
// header takes when the totals change, scans a third line, and says "nos-totais" once that
// trigger has marked its start in "marcas" (through an autonomous transaction): the line's
// write is then between its line and the sale's totals, and stays there until killed.
#include "core/records/modeloConsulta.h"
#include "core/data/conexao/arquivoBanco.h"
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
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>

namespace {
QSqlDatabase outraConexao(const QString& nome, const QString& arquivo)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, nome);
    db.setDatabaseName(arquivo);
    db.setUserName(formBanco().parametros().usuario);
    db.setPassword(kSenhaAdministradorPadrao);
    if (!db.open()) std::fprintf(stderr, "%s\n", qUtf8Printable(db.lastError().text()));
    return db;
}

int contarMarcas(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM \"marcas\"")) && q.next() ? q.value(0).toInt() : -1;
}

bool lerCodigo(TformPDVTela* tela, const QString& codigo)
{
    const int antes = tela->GridItens->modelo()->linhas();
    tela->edPesquisa->setText(codigo);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(tela->edPesquisa, &enter);
    return tela->GridItens->modelo()->linhas() == antes + 1;
}

int pararNosTotais(TformPDVTela* tela, const QString& arquivo, const QString& codigo1, const QString& codigo2)
{
    if (!lerCodigo(tela, codigo1) || !lerCodigo(tela, codigo2)) return 3;
    tela->aguardarGravacoes();
    QSqlDatabase marcas = outraConexao(QStringLiteral("marcas"), arquivo);
    QSqlDatabase trava = outraConexao(QStringLiteral("trava"), arquivo);
    const int antes = contarMarcas(marcas);
    QSqlQuery q(trava);
    if (antes < 0 || !trava.transaction() || !q.exec(QStringLiteral("UPDATE \"trava\" SET \"n\" = \"n\" + 1")))
        return 4;
    if (!lerCodigo(tela, codigo1)) return 3;
    while (contarMarcas(marcas) == antes) QThread::msleep(20);
    std::printf("nos-totais\n");
    std::fflush(stdout);
    for (;;) QThread::sleep(60);
}
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString modo = a.value(8);
    if (a.size() != 8 && !(a.size() == 9 && (modo == QLatin1String("dialogo") || modo == QLatin1String("totais"))))
        return 2;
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
    if (modo == QLatin1String("dialogo")) {
        registrarDialogoLinha();
        tela->CheckformComerciosFormularioAutoClose->setChecked(true);
    }
    tela->comercioid.clear();
    tela->show();
    QCoreApplication::processEvents();
    if (modo == QLatin1String("totais")) return pararNosTotais(tela, a[2], a[6], a[7]);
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
