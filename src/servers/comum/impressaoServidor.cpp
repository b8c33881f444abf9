#include "servers/comum/impressaoServidor.h"

#include "core/data/conexao/uBanco.h"
#include "sales/ganchosVendas.h"
#include "core/session/uVariaveisGlobais.h"
#include "devices/impressoraPos.h"
#include "platform/impressao/filaImpressao.h"
#include "sales/impressao/funcaoCupomTexto.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "sales/impressao/funcaoImpressoesProducao.h"
#include "core/text/codigos/funcaoUUID.h"
#include "servers/comum/logServidor.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

OpcoesCupom opcoesCupomServidor(const ConfigImpressoraCupom& c, const QString& tipo)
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

bool enviarTextoImpressoraServidor(const QString& fila, const QString& origem, const QString& texto, int colunas,
                                   const QString& titulo, QString* erro, int* trabalho)
{
    if (trabalho) *trabalho = 0;
    const ConfigFilaTermica termica = lerFilaTermica(fila);
    if (termica.escPos)
        return imprimirDadosImpressora(fila, gerarEscPosTexto(texto, configPosFila(fila, termica, colunas)), titulo, erro, trabalho);
    const auto pagina = ganchosVendas().imprimirTextoPagina.funcao();
    if (!pagina) {
        if (erro)
            *erro = "A impressora " + fila + " não está marcada como térmica (ESC/POS) e este programa não imprime páginas; "
                    "marque-a como térmica nas configurações da impressora.";
        return false;
    }
    return pagina(fila, origem, texto, titulo, erro, trabalho);
}

namespace {
// Waits a short while for the job to print; what became of it.
SituacaoTrabalhoImpressao esperarTrabalho(const QString& fila, int trabalho)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaTrabalhoImpressaoMs);
    for (;;) {
        const SituacaoTrabalhoImpressao s = situacaoTrabalhoImpressao(fila, trabalho);
        if (s.estado != SituacaoTrabalhoImpressao::Aguardando || std::chrono::steady_clock::now() >= limite) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
}

bool imprimirProducaoNovosServidor(const QString& comercioId, const std::function<void(const QString&)>& aviso, QString* erro)
{
    // A shop whose places print nothing has no ticket to read: the lines of a long tab, which
    // stay unprinted for good then, are not walked for every order's try (a sound of the
    // program's window changes nothing of that).
    if (!algumaImpressoraCupomGuardada()) return true;
    const QSqlDatabase db = formBanco().Banco();
    QString motivo;
    QStringList falhas;
    const auto falhaDoLocal = [&](const QString& local, const QString& texto) {
        const QString nome = nomeLocal(db, local);
        falhas << "Local " + (nome.isEmpty() ? local : nome) + ": " + texto;
    };
    const auto falhaGravacao = [&](const QString& m) {
        falhas << QStringLiteral("não foi possível anotar a impressão no banco de dados: ") + m;
    };
    // The tickets of the sale some program already handed to a print system, as the database
    // holds them: their lines are not sent again while a print system holds them; those this
    // print system holds are asked what became of them.
    const QString sistema = sistemaImpressao();
    QSet<QString> retidas;
    QList<TicketProducao> tickets;
    if (!ticketsProducaoDaVenda(db, comercioId, &tickets, &motivo)) {
        if (erro) *erro = motivo;
        return false;
    }
    for (TicketProducao& t : tickets) {
        if (t.enviando()) {
            // Its sender has not noted the job yet: still at it, or ended before it could.
            if (t.sistema != sistema || processoVivo(t.processo)) {
                for (const QString& id : t.linhas) retidas.insert(id);
                continue;
            }
            t.trabalho = trabalhoPorTitulo(t.fila, tituloTicketProducao(comercioId, t.reserva));
            if (t.trabalho <= 0) {
                // The print system never took it: free to be sent again now.
                if (!concluirTicketProducao(db, t, DestinoTicketProducao::Falhou,
                                            QStringLiteral("o envio da impressão foi interrompido"), &motivo))
                    falhaGravacao(motivo);
                continue;
            }
            if (!anotarTrabalhoProducao(db, t.reserva, t.trabalho, &motivo)) falhaGravacao(motivo);
        }
        if (!t.retido()) continue; // failed: free to be sent again
        for (const QString& id : t.linhas) retidas.insert(id);
        if (t.sistema != sistema) {
            falhaDoLocal(t.localId, t.falha.isEmpty() ? QStringLiteral("a impressão ainda não saiu") : t.falha);
            continue;
        }
        const SituacaoTrabalhoImpressao s = situacaoTrabalhoImpressao(t.fila, t.trabalho);
        if (s.estado == SituacaoTrabalhoImpressao::Impresso) {
            if (!concluirTicketProducao(db, t, DestinoTicketProducao::Impresso, {}, &motivo)) falhaGravacao(motivo);
        } else if (s.estado == SituacaoTrabalhoImpressao::Desistiu) {
            // Given up: its lines go out again with this try.
            for (const QString& id : t.linhas) retidas.remove(id);
            if (!concluirTicketProducao(db, t, DestinoTicketProducao::Falhou,
                                        "a impressora " + t.fila + " desistiu da impressão; ela será enviada de novo", &motivo))
                falhaGravacao(motivo);
        } else {
            if (!concluirTicketProducao(db, t, DestinoTicketProducao::Retido, s.motivo, &motivo)) falhaGravacao(motivo);
            falhaDoLocal(t.localId, s.motivo);
        }
    }
    const auto terminar = [&]() {
        if (!falhas.isEmpty() && erro) *erro = falhas.join(QStringLiteral("; "));
        return falhas.isEmpty();
    };
    const QStringList locais = locaisProducaoComercio(db, comercioId, kImpressaoEntregaNovos, VarianteCupom::Desktop, &motivo);
    if (!motivo.isEmpty()) {
        if (erro) *erro = motivo;
        return false;
    }
    const QStringList filas = listarFilasImpressao();
    QHash<QString, ConfigImpressoraCupom> configs;
    for (const QString& local : locais) configs.insert(local, lerConfigImpressoraCupom(local, filas));
    // The new lines of places set to print nothing stay unprinted, so every later order of the
    // tab finds them new again: the sale's tickets are read only when a place of them prints,
    // not once more for each order of a long tab.
    const bool algumImprime = std::any_of(configs.cbegin(), configs.cend(), [](const ConfigImpressoraCupom& c) { return c.guardada; });
    if (!algumImprime) return terminar();
    DadosCupom dados;
    if (!carregarDadosProducaoNovos(db, comercioId, &dados, &motivo)) {
        if (erro) *erro = motivo;
        return false;
    }
    if (!dados.encontrado) return terminar();
    const auto novosDoLocal = [&](const QString& local) {
        QList<QVariantMap> itens = itensDoLocal(dados.itens, local, kImpressaoEntregaNovos);
        itens.removeIf([&](const QVariantMap& i) { return retidas.contains(i.value("id").toString()); });
        return itens;
    };
    // The sound comes before the tickets: printing marks the lines, after which none is new.
    if (aviso)
        for (const QString& local : locais)
            if (configs[local].guardada && !novosDoLocal(local).isEmpty()) {
                aviso(comercioId);
                break;
            }
    for (const QString& local : locais) {
        QList<QVariantMap> itens = novosDoLocal(local);
        if (itens.isEmpty()) continue;
        const ConfigImpressoraCupom& c = configs[local];
        // A place set to print nothing keeps its lines unprinted, without a complaint; a place
        // whose printer is not there (the print server down, the queue removed) is a failure:
        // the kitchen did not get the order.
        if (!c.guardada) continue;
        if (c.indice < 0 || c.nome.isEmpty()) {
            falhaDoLocal(local, "a impressora "
                                    + (c.nomeGuardado.trimmed().isEmpty() ? QStringLiteral("escolhida") : "\"" + c.nomeGuardado.trimmed() + "\"")
                                    + " não foi encontrada (confira se ela e o servidor de impressão estão ligados)");
            continue;
        }
        QStringList ids;
        for (const QVariantMap& i : itens) ids << i.value("id").toString();
        // The lines are this ticket's before it goes: another sender meanwhile leaves them.
        TicketProducao t;
        t.reserva = novoId();
        t.localId = local;
        t.fila = c.nome;
        if (!reservarTicketProducao(db, comercioId, local, ids, c.nome, t.reserva, &t.linhas, &motivo)) {
            falhaDoLocal(local, motivo);
            continue;
        }
        if (t.linhas.isEmpty()) continue;
        itens.removeIf([&](const QVariantMap& i) { return !t.linhas.contains(i.value("id").toString()); });
        QString falha;
        int trabalho = 0;
        if (!enviarTextoImpressoraServidor(c.nome, local, " " + gerarTextoCupom(dados, itens, opcoesCupomServidor(c, kImpressaoEntregaNovos)) + "\r\n",
                                           c.colunas, tituloTicketProducao(comercioId, t.reserva), &falha, &trabalho)) {
            if (!concluirTicketProducao(db, t, DestinoTicketProducao::Falhou, falha, &motivo)) falhaGravacao(motivo);
            falhaDoLocal(local, falha);
            continue;
        }
        // A page drawn by a hook that keeps no job (none of the program's own) counts as printed.
        if (trabalho <= 0) {
            if (!concluirTicketProducao(db, t, DestinoTicketProducao::Impresso, {}, &motivo)) falhaGravacao(motivo);
            continue;
        }
        t.trabalho = trabalho;
        if (!anotarTrabalhoProducao(db, t.reserva, trabalho, &motivo)) falhaGravacao(motivo);
        // A ticket is printed when its job is: the queue may hold it for a printer that does
        // not answer.
        const SituacaoTrabalhoImpressao s = esperarTrabalho(c.nome, trabalho);
        if (s.estado == SituacaoTrabalhoImpressao::Impresso) {
            if (!concluirTicketProducao(db, t, DestinoTicketProducao::Impresso, {}, &motivo)) falhaGravacao(motivo);
        } else if (s.estado == SituacaoTrabalhoImpressao::Aguardando) {
            if (!concluirTicketProducao(db, t, DestinoTicketProducao::Retido, s.motivo, &motivo)) falhaGravacao(motivo);
            falhaDoLocal(local, s.motivo);
        } else {
            const QString desistiu = "a impressora " + c.nome + " desistiu da impressão; ela será enviada de novo";
            if (!concluirTicketProducao(db, t, DestinoTicketProducao::Falhou, desistiu, &motivo)) falhaGravacao(motivo);
            falhaDoLocal(local, desistiu);
        }
    }
    return terminar();
}

void nomearLocaisRetidos(SituacaoImpressao* s, const QString& comercioId)
{
    s->locais.clear();
    if (!s->aguardando && s->falha.trimmed().isEmpty()) return;
    const QSqlDatabase db = formBanco().Banco();
    QString motivo;
    const QStringList locais = locaisProducaoComercio(db, comercioId, kImpressaoEntregaNovos, VarianteCupom::Desktop, &motivo);
    if (!motivo.isEmpty() || locais.isEmpty()) return;
    const QStringList filas = listarFilasImpressao();
    for (const QString& local : locais) {
        if (!lerConfigImpressoraCupom(local, filas).guardada) continue;
        const QString nome = nomeLocal(db, local);
        s->locais << (nome.isEmpty() ? local : nome);
    }
}

QString avisoImpressaoPedido(const SituacaoImpressao& s, bool recemEnviado)
{
    const QString pedido = recemEnviado ? QStringLiteral("Pedido enviado, mas ") : QStringLiteral("Último pedido desta comanda: ");
    QString motivo = s.falha.trimmed();
    while (motivo.endsWith('.')) motivo.chop(1);
    // Every place whose ticket is held is named: each one is told, not the first alone.
    QString quais;
    if (!s.locais.isEmpty()) {
        QStringList nomes = s.locais;
        const QString ultimo = nomes.takeLast();
        quais = (nomes.isEmpty() ? QString() : nomes.join(QStringLiteral(", ")) + QStringLiteral(" e ")) + ultimo;
    }
    const bool varios = s.locais.size() > 1;
    const QString onde = quais.isEmpty() ? QStringLiteral("na cozinha") : (varios ? QStringLiteral("nos locais ") : QStringLiteral("no local ")) + quais;
    const QString avise = quais.isEmpty() ? QStringLiteral("a cozinha") : (varios ? QStringLiteral("os locais ") : QStringLiteral("o local ")) + quais;
    if (!motivo.isEmpty())
        return pedido + (quais.isEmpty() ? QStringLiteral("a cozinha não recebeu a impressão: ") : "a impressão não saiu " + onde + ": ") + motivo
               + QStringLiteral(". O pedido está gravado e será impresso quando a impressora voltar; avise ") + avise + '.';
    if (s.aguardando)
        return pedido + "a impressão " + onde + QStringLiteral(" ainda não saiu: ela continua sendo tentada. O pedido está gravado; "
                                                               "se a impressora não responder, avise ") + avise + '.';
    return {};
}

struct FilaImpressaoServidor::Estado
{
    using Trabalho = FilaImpressaoServidor::Trabalho;
    struct Pedido
    {
        int tipo = 0;
        QString comercioId;
        bool comEntrega = false;
        int tentativas = 0;
        std::chrono::steady_clock::time_point quando;
        bool tentado = false; // tried since it was last asked
        QString falha;        // why its last try failed
    };
    mutable std::mutex trava;
    std::condition_variable sinal;
    std::condition_variable vazia;
    std::condition_variable tentou; // after every try
    std::deque<Pedido> fila;
    std::optional<Pedido> emMaos; // the print being tried
    bool parando = false;
    std::thread trabalhador;
    qint64 falhas = 0;
    qint64 concluidas = 0;
    std::function<std::chrono::milliseconds(int)> espera = [](int n) {
        return std::chrono::milliseconds(std::min(60000, 2000 << std::min(n - 1, 5)));
    };
    std::chrono::milliseconds esperaResposta{2000};

    Trabalho trabalho;

    bool ocupada() const { return emMaos.has_value(); }

    SituacaoImpressao situacao(int tipo, const QString& comercioId) const
    {
        SituacaoImpressao s;
        const auto ver = [&](const Pedido& p) {
            if (p.tipo != tipo || p.comercioId != comercioId) return;
            s.aguardando = s.aguardando || !p.tentado;
            if (s.falha.isEmpty()) s.falha = p.falha;
        };
        if (emMaos) ver(*emMaos);
        for (const Pedido& p : fila) ver(p);
        return s;
    }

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
            for (auto it = fila.begin(); it != fila.end(); ++it)
                if (it->quando < proximo->quando) proximo = it;
            if (proximo->quando > agora) {
                sinal.wait_until(l, proximo->quando);
                continue;
            }
            emMaos = *proximo;
            fila.erase(proximo);
            Pedido p = *emMaos;
            l.unlock();
            QString erro;
            bool ok = false;
            try {
                ok = trabalho(p.tipo, p.comercioId, p.comEntrega, &erro);
            } catch (const std::exception& e) {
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
            emMaos.reset();
            if (ok) ++concluidas;
            else {
                if (p.tentativas == 1) ++falhas;
                p.falha = erro.isEmpty() ? QStringLiteral("a impressora não respondeu") : erro;
                p.tentado = true;
                // Asked again while it was being tried: the newer request goes out at its time,
                // with this one's receipt and this try's failure.
                const auto igual = std::find_if(fila.begin(), fila.end(),
                                                [&](const Pedido& o) { return o.tipo == p.tipo && o.comercioId == p.comercioId; });
                if (igual == fila.end()) fila.push_back(p);
                else {
                    igual->comEntrega = igual->comEntrega || p.comEntrega;
                    igual->tentativas = p.tentativas;
                    igual->falha = p.falha;
                }
            }
            tentou.notify_all();
        }
        vazia.notify_all();
        tentou.notify_all();
    }
};

FilaImpressaoServidor::FilaImpressaoServidor(Trabalho trabalho) : d(new Estado)
{
    d->trabalho = std::move(trabalho);
}

FilaImpressaoServidor::~FilaImpressaoServidor()
{
    parar();
    delete d;
}

void FilaImpressaoServidor::iniciar()
{
    std::lock_guard l(d->trava);
    if (d->trabalhador.joinable()) return;
    d->parando = false;
    d->trabalhador = std::thread([this] { d->laco(); });
}

void FilaImpressaoServidor::parar()
{
    {
        std::lock_guard l(d->trava);
        if (!d->trabalhador.joinable()) return;
        d->parando = true;
        d->fila.clear();
    }
    d->sinal.notify_all();
    d->tentou.notify_all();
    d->trabalhador.join();
    d->trabalhador = std::thread();
}

void FilaImpressaoServidor::pedir(int tipo, const QString& comercioId, bool comEntrega)
{
    if (comercioId.isEmpty()) return;
    iniciar();
    {
        std::lock_guard l(d->trava);
        for (Estado::Pedido& p : d->fila)
            if (p.tipo == tipo && p.comercioId == comercioId) {
                // New lines of a sale whose print waits for a retry go out with it, now.
                p.comEntrega = p.comEntrega || comEntrega;
                p.quando = std::chrono::steady_clock::now();
                p.tentado = false;
                d->sinal.notify_all();
                return;
            }
        d->fila.push_back({tipo, comercioId, comEntrega, 0, std::chrono::steady_clock::now(), false, {}});
    }
    d->sinal.notify_all();
}

int FilaImpressaoServidor::pendentes() const
{
    std::lock_guard l(d->trava);
    return int(d->fila.size()) + (d->ocupada() ? 1 : 0);
}

bool FilaImpressaoServidor::aguardarVazia(std::chrono::milliseconds limite)
{
    std::unique_lock l(d->trava);
    return d->vazia.wait_for(l, limite, [this] { return d->fila.empty() && !d->ocupada(); });
}

qint64 FilaImpressaoServidor::falhas() const
{
    std::lock_guard l(d->trava);
    return d->falhas;
}

SituacaoImpressao FilaImpressaoServidor::situacao(int tipo, const QString& comercioId) const
{
    std::lock_guard l(d->trava);
    return d->situacao(tipo, comercioId);
}

SituacaoImpressao FilaImpressaoServidor::aguardarTentativa(int tipo, const QString& comercioId)
{
    std::unique_lock l(d->trava);
    d->tentou.wait_for(l, d->esperaResposta, [&] { return d->parando || !d->situacao(tipo, comercioId).aguardando; });
    return d->situacao(tipo, comercioId);
}

void FilaImpressaoServidor::definirEsperaResposta(std::chrono::milliseconds limite)
{
    std::lock_guard l(d->trava);
    d->esperaResposta = limite;
}

qint64 FilaImpressaoServidor::concluidas() const
{
    std::lock_guard l(d->trava);
    return d->concluidas;
}

void FilaImpressaoServidor::definirEsperaRepeticao(std::function<std::chrono::milliseconds(int)> espera)
{
    std::lock_guard l(d->trava);
    d->espera = std::move(espera);
}
