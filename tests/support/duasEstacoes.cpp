/*
 * Coordinates three threads through atomic flags: guarda takes the row and raises tomou, only then
 * do a and b start, and soltar lets guarda end its transaction once both are blocked or done.
 */
#include "support/duasEstacoes.h"

#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/uBanco.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"

#include <atomic>
#include <thread>

bool duasEstacoesAoMesmoTempo(const std::function<bool(QSqlDatabase&, QString*)>& segurar,
                              const std::function<void()>& primeira, const std::function<void()>& segunda,
                              const QString& trecho)
{
    std::atomic<bool> tomou{false}, falhou{false}, soltar{false}, aPronta{false}, bPronta{false};
    std::thread guarda([&] {
        Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* e) {
            if (!segurar(db, e)) {
                falhou = true;
                return false;
            }
            tomou = true;
            esperarAte([&] { return soltar.load(); });
            return false;
        });
        // When the transaction ends without ever reaching segurar, both flags would stay false and
        // the wait below would run to its time limit; this turns that case into a failure.
        falhou = falhou || !tomou;
    });
    esperarAte([&] { return tomou || falhou; });
    if (falhou) {
        guarda.join();
        return false;
    }
    std::thread a([&] {
        primeira();
        aPronta = true;
    });
    std::thread b([&] {
        segunda();
        bPronta = true;
    });
    esperarAte([&] { return (aPronta && bPronta) || esperandoLinha(formBanco().Banco(), trecho) >= 2; });
    // Set before the join, as guarda holds the row until it sees soltar.
    soltar = true;
    guarda.join();
    a.join();
    b.join();
    return true;
}
