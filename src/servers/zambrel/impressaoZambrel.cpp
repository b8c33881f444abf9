/*
 * Prints the tickets and receipts of orders and decides when they are printed. Requests enter a
 * queue through pedir, and one worker thread takes them out, loads the sale from the database,
 * lays out its text and sends it to the printer queue configured for a production place or a
 * receipt origin. A print that fails goes back into the queue with a growing pause, so a printer
 * that is off delays a ticket instead of losing it while the worker runs. The settings that switch
 * the automatic prints on are read and written here too, with a cache tied to the state of the
 * file on disk.
 */
#include "servers/zambrel/impressaoZambrel.h"

#include "core/data/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "devices/impressoraPos.h"
#include "platform/filaImpressao.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/impressao/funcaoCupomTexto.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "servers/comum/logServidor.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace {
const QString kSecaoCaixas = QStringLiteral("ConfigsCheckboxs");
const QString kOrigemEntrega = QStringLiteral("Entrega");
const QString kOrigemCupom = QStringLiteral("CupomNaoFiscal0");

// Leaves total and totallancado unset: textoCupom fills them for a receipt, while production
// tickets go out without them. A negative margin is raised to 0.
OpcoesCupom opcoesDe(const ConfigImpressoraCupom& c, const QString& tipo)
{
    OpcoesCupom o;
    o.tipodeimpressao = tipo;
    o.qtdcolunas = c.colunas;
    o.margem = std::max(0, c.margem);
    o.mostrarDataAbertura = c.mostrarDataAbertura;
    o.mostrarValorUnitario = c.mostrarValorUnitario;
    o.mostrarFuncionario = c.mostrarFuncionario;
    o.mostrarTempo = c.mostrarTempo;
    o.mostrarDataImpressao = c.mostrarDataImpressao;
    o.sistemaSite = lerSessao(&TSessaoGlobal::sistemaSite).trimmed();
    return o;
}

// The job's title carries the first five characters of the sale's id in capitals: abc12345 gives
// "Pedido #ABC12".
bool enviar(const QString& fila, const QString& texto, int colunas, const QString& comercioId, QString* erro)
{
    // One blank first, as the shops' printers were set up for it.
    const QByteArray dados = gerarEscPosTexto(" " + texto + "\r\n", configPosFila(fila, lerFilaTermica(fila), colunas));
    return imprimirDadosImpressora(fila, dados, "Pedido #" + comercioId.left(5).toUpper(), erro);
}
}

namespace {
// Returned by reference, so that the setter and the print code share one function object. It is
// built on first use and stays empty until one is set, which is why callers test it before
// calling.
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
    // A missing file is a state too: two failed looks at the same path compare equal, so the
    // options read without a file are also kept until one appears.
    bool existe = false;
    dev_t dispositivo = 0;
    ino_t inode = 0;
    off_t tamanho = 0;
    qint64 modificadoNs = 0;
    bool operator==(const EstadoArquivo&) const = default;
};

// When stat fails, only the path is filled in. The time joins seconds and nanoseconds in one
// number, 5 s and 250 ns giving 5000000250, so two writes within the same second can still differ.
EstadoArquivo estadoArquivo(const QString& caminho)
{
    EstadoArquivo e;
    e.caminho = caminho;
    struct stat st {};
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) return e;
    e.existe = true;
    e.dispositivo = st.st_dev;
    e.inode = st.st_ino;
    e.tamanho = st.st_size;
    e.modificadoNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return e;
}
}

OpcoesImpressaoZambrel lerOpcoesImpressaoZambrel()
{
    // Read after every order: the file is read again only when it changed since.
    static std::mutex trava;
    static std::optional<std::pair<EstadoArquivo, OpcoesImpressaoZambrel>> lidas;
    // Taken before the file is read; the second look after the read compares against it, so
    // options from an older content are not stored under a newer state.
    const EstadoArquivo estado = estadoArquivo(caminhoArquivoINI(kArquivoConfigLocal));
    {
        std::lock_guard l(trava);
        if (lidas && lidas->first == estado) return lidas->second;
    }
    // The lock is not held while reading, so callers arriving together may each read the file; the
    // last to finish leaves its result in the cache.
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
    return o;
}

// The cache is not touched here: the write changes the file's state, and the next
// lerOpcoesImpressaoZambrel reads it again.
bool gravarOpcoesImpressaoZambrel(const OpcoesImpressaoZambrel& o)
{
    const auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    return gravarINIValores(kSecaoCaixas,
                            {{"checkPedidosOnlineImpressaoAutomatica", b(o.imprimirNovosPedidos)},
                             {"checkPedidosOnlineImprimirCupomEntrega", b(o.imprimirCupomEntregas)},
                             {"checkPedidosOnlineImprimirCupom", b(o.imprimirCupomFinalizar)}},
                            kArquivoConfigLocal);
}

// Prints the new lines of a sale, one ticket for each production place. True means there is
// nothing to retry, which includes a sale that was not found; false makes the worker call again
// later.
bool imprimirProducaoPedidoZambrel(const QString& comercioId, QString* erro)
{
    const QSqlDatabase db = formBanco().Banco();
    DadosCupom dados;
    QString motivo;
    if (!carregarDadosCupom(db, comercioId, false, VarianteCupom::Desktop, &dados, &motivo)) {
        if (erro) *erro = motivo;
        return false;
    }
    if (!dados.encontrado) return true;
    const QStringList locais = locaisProducaoComercio(db, comercioId, kImpressaoEntregaNovos, VarianteCupom::Desktop, &motivo);
    // An empty list of places is a valid answer, so a failed lookup is recognised by its message
    // alone.
    if (!motivo.isEmpty()) {
        if (erro) *erro = motivo;
        return false;
    }
    const QStringList filas = listarFilasImpressao();
    QStringList impressos, falhas;
    // The sound comes before the tickets: printing marks the lines, after which none is new.
    if (avisoImpressao())
        for (const QString& local : locais)
            if (!itensDoLocal(dados.itens, local, kImpressaoEntregaNovos).isEmpty()) {
                avisoImpressao()(comercioId);
                break;
            }
    for (const QString& local : locais) {
        const QList<QVariantMap> itens = itensDoLocal(dados.itens, local, kImpressaoEntregaNovos);
        if (itens.isEmpty()) continue;
        const ConfigImpressoraCupom c = lerConfigImpressoraCupom(local, filas);
        // A place set to print nothing keeps its lines unprinted, without a complaint.
        if (c.indice < 0 || c.nome.isEmpty()) continue;
        QString falha;
        if (enviar(c.nome, gerarTextoCupom(dados, itens, opcoesDe(c, kImpressaoEntregaNovos)), c.colunas, comercioId, &falha)) {
            // Only lines whose ticket was accepted are gathered. They are marked below even when
            // another place failed, so the retry prints just what is still missing.
            for (const QVariantMap& i : itens) impressos << i.value("id").toString();
        } else {
            const QString nome = nomeLocal(db, local);
            falhas << "Local " + (nome.isEmpty() ? local : nome) + ": " + falha;
        }
    }
    if (!marcarItensImpressos(db, impressos, &motivo)) falhas << motivo;
    if (!falhas.isEmpty() && erro) *erro = falhas.join(QStringLiteral("; "));
    return falhas.isEmpty();
}

namespace {
// The receipt of the sale as that origin's printer lays it out; empty (and true) when the sale
// is missing or has neither lines nor entries.
bool textoCupom(const QString& comercioId, const ConfigImpressoraCupom& c, QString* texto, QString* erro)
{
    texto->clear();
    const QSqlDatabase db = formBanco().Banco();
    DadosCupom dados;
    if (!carregarDadosCupom(db, comercioId, c.agruparItens, VarianteCupom::Desktop, &dados, erro)) return false;
    if (!dados.encontrado || (dados.itens.isEmpty() && dados.lancamentos.isEmpty())) return true;
    OpcoesCupom o = opcoesDe(c, kImpressaoCupom);
    bool lidos = true;
    // The amount already entered for the sale is worked out from its entries and its type, and
    // goes to the layout beside the sale's total.
    o.totallancado = comercioTotalLancado(dados.comercio.value("tipo").toInt(), lerLancamentosComercio(db, comercioId, &lidos));
    o.total = dados.comercio.value("total").toDouble();
    *texto = gerarTextoCupom(dados, dados.itens, o);
    return true;
}
}

bool imprimirCupomZambrel(const QString& comercioId, const QString& origem, QString* erro)
{
    const ConfigImpressoraCupom c = lerConfigImpressoraCupom(origem, listarFilasImpressao());
    // No printer set for this origin counts as done; returning false would make the queue retry it
    // without end.
    if (c.indice < 0 || c.nome.isEmpty()) return true;
    QString texto;
    if (!textoCupom(comercioId, c, &texto, erro)) return false;
    return texto.isEmpty() || enviar(c.nome, texto, c.colunas, comercioId, erro);
}

// An empty result means either a failure or nothing to print; only the first sets erro. No printer
// has to be configured, since the text is only returned.
QString textoCupomZambrel(const QString& comercioId, const QString& origem, QString* erro)
{
    QString texto;
    if (!textoCupom(comercioId, lerConfigImpressoraCupom(origem, listarFilasImpressao()), &texto, erro)) return {};
    return texto;
}

// What the worker and the callers share. trava guards the queue, the flags and the counters; sinal
// wakes the worker, and vazia wakes those waiting in aguardarVazia.
struct FilaImpressaoZambrel::Estado
{
    struct Pedido
    {
        TipoImpressaoZambrel tipo;
        QString comercioId;
        bool comEntrega = false;
        int tentativas = 0;
        // The earliest moment this print may run: now for a new request, later after a failure.
        std::chrono::steady_clock::time_point quando;
    };
    mutable std::mutex trava;
    std::condition_variable sinal;
    std::condition_variable vazia;
    std::deque<Pedido> fila;
    bool ocupada = false;
    bool parando = false;
    std::thread trabalhador;
    qint64 falhas = 0;
    qint64 concluidas = 0;
    // Pause before retry n, doubling from 2 s: n = 1 gives 2000 ms, n = 2 gives 4000, n = 5 gives
    // 32000. From n = 6 on, the shift stops at 5 and 64000 is cut to 60000.
    std::function<std::chrono::milliseconds(int)> espera = [](int n) {
        return std::chrono::milliseconds(std::min(60000, 2000 << std::min(n - 1, 5)));
    };

    // The production tickets come first and the receipt only after they succeed. If the receipt
    // fails the whole request is retried, but lines already marked as printed are not new any more
    // and stay out of the second pass.
    bool executar(const Pedido& p, QString* erro)
    {
        if (p.tipo == TipoImpressaoZambrel::CupomFinalizar) return imprimirCupomZambrel(p.comercioId, kOrigemCupom, erro);
        if (!imprimirProducaoPedidoZambrel(p.comercioId, erro)) return false;
        if (!p.comEntrega) return true;
        // Only an order without tab (a delivery or counter order) gets its receipt here, with
        // the totals it holds now.
        QVariantList linha;
        if (!formBanco().linhaPreparada(QStringLiteral("SELECT \"comanda\" FROM \"comercios\" WHERE \"id\" = ?"), {p.comercioId},
                                        &linha, erro))
            return false;
        if (linha.isEmpty() || linha[0].toInt() != 0) return true;
        comercioCalcularTotais(p.comercioId);
        return imprimirCupomZambrel(p.comercioId, kOrigemEntrega, erro);
    }

    // The worker's loop. It holds the lock except while printing, so pedir and the counters do not
    // wait for a slow printer.
    void laco()
    {
        std::unique_lock l(trava);
        while (!parando) {
            if (fila.empty()) {
                vazia.notify_all();
                sinal.wait(l);
                continue;
            }
            // The first print that is due; a print waiting for its retry lets the others by.
            const auto agora = std::chrono::steady_clock::now();
            auto proximo = fila.begin();
            // The strict comparison keeps queue order between equal times: the one nearer the
            // front wins.
            for (auto it = fila.begin(); it != fila.end(); ++it)
                if (it->quando < proximo->quando) proximo = it;
            if (proximo->quando > agora) {
                // Wakes at the due time or on a signal, then chooses again, because a request that
                // came in meanwhile may be due first.
                sinal.wait_until(l, proximo->quando);
                continue;
            }
            Pedido p = *proximo;
            // From here the request is no longer in the queue, only ocupada shows it. A new
            // request for the same sale therefore gets its own entry, and its lines are not lost
            // if this pass has already read the sale.
            fila.erase(proximo);
            ocupada = true;
            l.unlock();
            QString erro;
            bool ok = false;
            try {
                ok = executar(p, &erro);
            } catch (const std::exception& e) {
                // An exception becomes an ordinary failure with its text in the log; leaving the
                // thread's function, it would end the program.
                erro = QString::fromUtf8(e.what());
            }
            if (!ok) {
                ++p.tentativas;
                const auto pausa = espera(p.tentativas);
                registrarLogServidor("Erro ao imprimir o pedido #" + p.comercioId.left(5).toUpper() + ": " + erro +
                                     QStringLiteral(" - nova tentativa em %1 s; o pedido está salvo.").arg(pausa.count() / 1000.0));
                p.quando = std::chrono::steady_clock::now() + pausa;
            }
            l.lock();
            ocupada = false;
            if (ok) ++concluidas;
            else {
                // Counts requests that failed at least once, not attempts: one that fails four
                // times adds 1.
                if (p.tentativas == 1) ++falhas;
                fila.push_back(p);
            }
        }
        vazia.notify_all();
    }
};

FilaImpressaoZambrel::FilaImpressaoZambrel() : d(new Estado) {}

FilaImpressaoZambrel::~FilaImpressaoZambrel()
{
    // The worker uses d until it ends, so it must be joined before d is deleted.
    parar();
    delete d;
}

FilaImpressaoZambrel& FilaImpressaoZambrel::instancia()
{
    static FilaImpressaoZambrel f;
    return f;
}

// Does nothing when the worker already exists, so pedir can call it for every request.
void FilaImpressaoZambrel::iniciar()
{
    std::lock_guard l(d->trava);
    if (d->trabalhador.joinable()) return;
    d->parando = false;
    d->trabalhador = std::thread([this] { d->laco(); });
}

// Drops the prints still waiting and returns only after the one in progress has ended. The lock is
// released before join because the worker needs it to leave its loop.
void FilaImpressaoZambrel::parar()
{
    {
        std::lock_guard l(d->trava);
        if (!d->trabalhador.joinable()) return;
        d->parando = true;
        d->fila.clear();
    }
    d->sinal.notify_all();
    d->trabalhador.join();
    d->trabalhador = std::thread();
}

void FilaImpressaoZambrel::pedir(TipoImpressaoZambrel tipo, const QString& comercioId, bool comEntrega)
{
    if (comercioId.isEmpty()) return;
    iniciar();
    {
        std::lock_guard l(d->trava);
        // One entry per kind and sale while it waits. comEntrega is only ever switched on, so a
        // later request without the receipt does not cancel one already asked for; the attempt
        // count is kept, and so the next pause is not shortened.
        for (Estado::Pedido& p : d->fila)
            if (p.tipo == tipo && p.comercioId == comercioId) {
                // New lines of a sale whose print waits for a retry go out with it, now.
                p.comEntrega = p.comEntrega || comEntrega;
                p.quando = std::chrono::steady_clock::now();
                d->sinal.notify_all();
                return;
            }
        d->fila.push_back({tipo, comercioId, comEntrega, 0, std::chrono::steady_clock::now()});
    }
    d->sinal.notify_all();
}

int FilaImpressaoZambrel::pendentes() const
{
    std::lock_guard l(d->trava);
    return int(d->fila.size()) + (d->ocupada ? 1 : 0);
}

// False when the limit passes first. A print waiting for its retry still counts as pending, so a
// printer that stays off keeps this from succeeding.
bool FilaImpressaoZambrel::aguardarVazia(std::chrono::milliseconds limite)
{
    std::unique_lock l(d->trava);
    return d->vazia.wait_for(l, limite, [this] { return d->fila.empty() && !d->ocupada; });
}

qint64 FilaImpressaoZambrel::falhas() const
{
    std::lock_guard l(d->trava);
    return d->falhas;
}

qint64 FilaImpressaoZambrel::concluidas() const
{
    std::lock_guard l(d->trava);
    return d->concluidas;
}

// Replaces the pause rule; the function receives the number of failed attempts so far, starting at
// 1.
void FilaImpressaoZambrel::definirEsperaRepeticao(std::function<std::chrono::milliseconds(int)> espera)
{
    std::lock_guard l(d->trava);
    d->espera = std::move(espera);
}
