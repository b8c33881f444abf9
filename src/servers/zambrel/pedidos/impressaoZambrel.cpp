/*
 * Sends production tickets and customer receipts to the printers and keeps the switches that
 * decide which of them print. A request enters through the queue's pedir, and the queue hands each
 * job to executarImpressao, which picks the tickets, the tickets followed by a delivery receipt,
 * or the receipt of a closed sale. Printing a receipt and showing its text both go through
 * textoCupom, so the two share one layout. The switches come from a settings file whose last
 * reading is shared between threads under a lock.
 */
#include "servers/zambrel/pedidos/impressaoZambrel.h"

#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "platform/impressao/filaImpressao.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/impressao/funcaoCupomTexto.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "servers/comum/impressaoServidor.h"
#include "servers/comum/logServidor.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

#include <mutex>
#include <optional>

namespace {
const QString kSecaoCaixas = QStringLiteral("ConfigsCheckboxs");
const QString kOrigemEntrega = QStringLiteral("Entrega");
const QString kOrigemCupom = QStringLiteral("CupomNaoFiscal0");
}

namespace {
// The setter and the ticket printing share this one slot by reference. No lock guards it, so it
// has to be set before any job can run.
std::function<void(const QString&)>& avisoImpressao()
{
    static std::function<void(const QString&)> f;
    return f;
}
}

void definirAvisoImpressaoZambrel(std::function<void(const QString& comercioId)> aviso) { avisoImpressao() = std::move(aviso); }

namespace {
// What identifies one state of the settings file: a write replaces the file (a new inode) and
// stamps it, so a changed file never looks like the one read before.
struct EstadoArquivo
{
    QString caminho;
    bool existe = false;
    dev_t dispositivo = 0;
    ino_t inode = 0;
    off_t tamanho = 0;
    qint64 modificadoNs = 0;
    // Compares every field, so a field added to the struct also takes part in deciding whether the
    // file changed.
    bool operator==(const EstadoArquivo&) const = default;
};

EstadoArquivo estadoArquivo(const QString& caminho)
{
    EstadoArquivo e;
    e.caminho = caminho;
    struct stat st {};
    // When stat fails the state keeps only the path and zeros. Two such states compare equal, so
    // the options read without a file are reused until one appears.
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) return e;
    e.existe = true;
    e.dispositivo = st.st_dev;
    e.inode = st.st_ino;
    e.tamanho = st.st_size;
    // Seconds and nanoseconds are joined in one number, so two writes within the same second still
    // differ: 5 s and 20 ns give 5000000020.
    e.modificadoNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return e;
}
}

OpcoesImpressaoZambrel lerOpcoesImpressaoZambrel()
{
    // Read after every order: the file is read again only when it changed since.
    static std::mutex trava;
    static std::optional<std::pair<EstadoArquivo, OpcoesImpressaoZambrel>> lidas;
    // Taken before the file is read: the later comparison needs the state that was there at the
    // start.
    const EstadoArquivo estado = estadoArquivo(caminhoArquivoINI(kArquivoConfigLocal));
    {
        // The lock covers only the comparison and the copy, not the file reading. Two threads may
        // therefore both read a changed file, and each returns what it read itself.
        std::lock_guard l(trava);
        if (lidas && lidas->first == estado) return lidas->second;
    }
    const ArquivoINI ini(kArquivoConfigLocal);
    OpcoesImpressaoZambrel o;
    o.imprimirNovosPedidos = ini.lerBoolean(kSecaoCaixas, "checkPedidosOnlineImpressaoAutomatica", false);
    o.imprimirCupomEntregas = ini.lerBoolean(kSecaoCaixas, "checkPedidosOnlineImprimirCupomEntrega", false);
    o.imprimirCupomFinalizar = ini.lerBoolean(kSecaoCaixas, "checkPedidosOnlineImprimirCupom", false);
    // Kept only when the file did not change while it was read.
    if (estadoArquivo(estado.caminho) == estado) {
        std::lock_guard l(trava);
        lidas.emplace(estado, o);
    }
    // These values are returned even when they were not kept; the next call then finds no matching
    // state and reads the file again.
    return o;
}

// The kept reading is not touched here. The write changes the file's state, and that is what makes
// the next lerOpcoesImpressaoZambrel read it again.
bool gravarOpcoesImpressaoZambrel(const OpcoesImpressaoZambrel& o)
{
    const auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    return gravarINIValores(kSecaoCaixas,
                            {{"checkPedidosOnlineImpressaoAutomatica", b(o.imprimirNovosPedidos)},
                             {"checkPedidosOnlineImprimirCupomEntrega", b(o.imprimirCupomEntregas)},
                             {"checkPedidosOnlineImprimirCupom", b(o.imprimirCupomFinalizar)}},
                            kArquivoConfigLocal);
}

bool imprimirProducaoPedidoZambrel(const QString& comercioId, QString* erro)
{
    return imprimirProducaoNovosServidor(comercioId, avisoImpressao(), erro);
}

namespace {
// The receipt of the sale as that origin's printer lays it out; empty (and true) when the sale
// is missing or has neither lines nor entries.
bool textoCupom(const QString& comercioId, const ConfigImpressoraCupom& c, QString* texto, QString* erro)
{
    // Cleared first, so that an early return never leaves old text behind: callers take empty text
    // with true as nothing to print.
    texto->clear();
    const QSqlDatabase db = formBanco().Banco();
    DadosCupom dados;
    if (!carregarDadosCupom(db, comercioId, c.agruparItens, VarianteCupom::Desktop, &dados, erro)) return false;
    if (!dados.encontrado || (dados.itens.isEmpty() && dados.lancamentos.isEmpty())) return true;
    OpcoesCupom o = opcoesCupomServidor(c, kImpressaoCupom);
    bool lidos = true;
    o.totallancado = comercioTotalLancado(dados.comercio.value("tipo").toInt(), lerLancamentosComercio(db, comercioId, &lidos));
    // The total is the one stored with the sale, not a sum made from the lines here.
    o.total = dados.comercio.value("total").toDouble();
    *texto = gerarTextoCupom(dados, dados.itens, o);
    return true;
}
}

bool imprimirCupomZambrel(const QString& comercioId, const QString& origem, QString* erro)
{
    const ConfigImpressoraCupom c = lerConfigImpressoraCupom(origem, listarFilasImpressao());
    // Tested before the sale is read, so an origin without a printer runs no query and cannot fail
    // on a database error.
    if (c.indice < 0 || c.nome.isEmpty()) return true;
    QString texto;
    if (!textoCupom(comercioId, c, &texto, erro)) return false;
    // Empty text counts as success and nothing is sent. The job's title takes the first five
    // characters of the id in capitals: "a1b2c3d4" gives "Pedido #A1B2C".
    return texto.isEmpty()
           || enviarTextoImpressoraServidor(c.nome, origem, " " + texto + "\r\n", c.colunas, "Pedido #" + comercioId.left(5).toUpper(), erro);
}

// Unlike imprimirCupomZambrel, this does not stop when the origin has no printer; the text is
// still laid out from the configuration that was read.
QString textoCupomZambrel(const QString& comercioId, const QString& origem, QString* erro)
{
    QString texto;
    if (!textoCupom(comercioId, lerConfigImpressoraCupom(origem, listarFilasImpressao()), &texto, erro)) return {};
    return texto;
}

namespace {
// One print of the queue.
bool executarImpressao(int tipo, const QString& comercioId, bool comEntrega, QString* erro)
{
    if (TipoImpressaoZambrel(tipo) == TipoImpressaoZambrel::CupomFinalizar) return imprimirCupomZambrel(comercioId, kOrigemCupom, erro);
    // A failure here ends the job before the delivery receipt, so that receipt goes out only after
    // the production step succeeded.
    if (!imprimirProducaoPedidoZambrel(comercioId, erro)) return false;
    if (!comEntrega) return true;
    // Only an order without tab (a delivery or counter order) gets its receipt here, with the
    // totals its lines were stored with.
    QVariantList linha;
    if (!formBanco().linhaPreparada(QStringLiteral("SELECT \"comanda\" FROM \"comercios\" WHERE \"id\" = ?"), {comercioId}, &linha, erro))
        return false;
    // A sale that is gone ends the job as done. With "comanda" 12 there is no receipt; 0 or NULL
    // both read as 0 and go on to print one.
    if (linha.isEmpty() || linha[0].toInt() != 0) return true;
    return imprimirCupomZambrel(comercioId, kOrigemEntrega, erro);
}
}

FilaImpressaoZambrel::FilaImpressaoZambrel() : FilaImpressaoServidor(executarImpressao) {}

FilaImpressaoZambrel& FilaImpressaoZambrel::instancia()
{
    static FilaImpressaoZambrel f;
    return f;
}

void FilaImpressaoZambrel::pedir(TipoImpressaoZambrel tipo, const QString& comercioId, bool comEntrega)
{
    // The cast must match the one in executarImpressao and the int that callers pass to
    // aguardarTentativa. The base is named because this method hides the base's pedir.
    FilaImpressaoServidor::pedir(int(tipo), comercioId, comEntrega);
}
