#include "core/data/filaGravacao.h"

#include "core/data/conexao/uBanco.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"

#include <QSqlQuery>
#include <QThread>

namespace {
class FilaGravacaoBanco : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec("CREATE TABLE \"ordem\" (\"n\" INTEGER)"));
    }
    // A step that stores n on the queue's own connection; the last fails.
    FilaGravacao::Passo gravar(int n, bool falhar = false)
    {
        return [n, falhar, dono = QThread::currentThread()](QString* erro) {
            if (QThread::currentThread() == dono) {
                *erro = QStringLiteral("no thread de quem pediu");
                return false;
            }
            if (falhar) {
                *erro = QStringLiteral("recusado");
                return false;
            }
            QSqlQuery q(formBanco().Banco());
            q.prepare("INSERT INTO \"ordem\" VALUES (?)");
            q.addBindValue(n);
            return q.exec();
        };
    }
};
}

// Steps run in the order given, off the caller's thread, each committed before the next; the
// outcomes come back on the caller's thread, in order, at the latest when aguardar returns,
// and a failed step does not stop the ones after it.
TEST_F(FilaGravacaoBanco, OrdemResultadosEAguardar)
{
    FilaGravacao fila;
    QStringList resultados;
    const QThread* dono = QThread::currentThread();
    for (int n = 1; n <= 5; ++n)
        fila.enfileirar(gravar(n, n == 3), [&, n, dono](bool ok, const QString& erro) {
            EXPECT_EQ(QThread::currentThread(), dono);
            resultados << QString::number(n) + (ok ? "" : ":" + erro);
        });
    fila.aguardar();
    EXPECT_EQ(fila.pendentes(), 0);
    EXPECT_EQ(resultados, QStringList({"1", "2", "3:recusado", "4", "5"}));
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"n\" FROM \"ordem\" ORDER BY \"n\""));
    QStringList gravados;
    while (q.next()) gravados << q.value(0).toString();
    EXPECT_EQ(gravados, QStringList({"1", "2", "4", "5"}));

    // Without waiting, the outcome arrives through the event loop; encerrar lets the thread
    // go and the next step starts another.
    bool chegou = false;
    fila.enfileirar(gravar(6), [&](bool ok, const QString&) { chegou = ok; });
    EXPECT_TRUE(esperarAte([&] { return chegou; }));
    fila.encerrar();
    chegou = false;
    fila.enfileirar(gravar(7), [&](bool ok, const QString&) { chegou = ok; });
    fila.aguardar();
    EXPECT_TRUE(chegou);
}
