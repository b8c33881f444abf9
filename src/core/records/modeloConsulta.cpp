#include "core/records/modeloConsulta.h"

#include "core/text/formato/funcaoExibicaoCampos.h"

#include "core/text/formato/formatoRegional.h"

#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/tiposColuna.h"

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSqlDatabase>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <atomic>
#include <numeric>

// The pool's tasks reach the database layer: those still running when the application object
// ends are waited for while it still stands (as Qt waits for its global pool there), not in
// the static pool's destructor after it is gone, where a task's database call crashes.
QThreadPool* poolConsultas()
{
    static QThreadPool pool;
    static const bool aguardadoNoFim = [] {
        qAddPostRoutine([] {
            poolConsultas()->clear();
            poolConsultas()->waitForDone();
        });
        return true;
    }();
    Q_UNUSED(aguardadoNoFim);
    return &pool;
}

void abrirConexaoConsultas()
{
    poolConsultas()->start([] {
        if (formBanco().configurado()) formBanco().Banco();
    });
}

namespace {
// Old rows are freed away from what waits on the user. Rows the GUI thread read are freed by
// it in slices while its loop is idle (DescarteEmEtapas): at once they would hold it for tens
// of milliseconds, and on another thread that thread contends with the GUI thread for the
// memory allocator (the painting of the new rows waited 30 to 80 ms at 100,000 rows). Rows a
// query thread read are freed on a thread of their own (poolDescartes), which then has the
// allocator sort out what a long list left (see descartarLinhas).
constexpr qsizetype kLinhasLongas = 4096;

QThreadPool* poolDescartes()
{
    static QThreadPool pool;
    return &pool;
}

class DescarteEmEtapas
{
public:
    static void descartar(QList<QVector<QVariant>>&& linhas)
    {
        if (linhas.isEmpty()) return;
        const QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread()) {
            linhas.clear(); // outside the event loop's thread nothing would run the slices
            return;
        }
        static DescarteEmEtapas* d = new DescarteEmEtapas; // lives as long as the program
        d->m_fila.append(std::move(linhas));
        linhas = {};
        if (!d->m_passo.isActive()) d->m_passo.start();
    }

private:
    static constexpr qint64 kPassoNs = 2'000'000;
    DescarteEmEtapas()
    {
        m_passo.setInterval(0);
        QObject::connect(&m_passo, &QTimer::timeout, [this] { passo(); });
    }
    void passo()
    {
        QElapsedTimer relogio;
        relogio.start();
        while (!m_fila.isEmpty()) {
            QList<QVector<QVariant>>& linhas = m_fila.first();
            for (int i = 0; i < 64 && !linhas.isEmpty(); ++i) linhas.removeLast();
            if (linhas.isEmpty()) m_fila.removeFirst();
            if (relogio.nsecsElapsed() >= kPassoNs) return;
        }
        m_passo.stop();
    }
    QList<QList<QVector<QVariant>>> m_fila;
    QTimer m_passo;
};

constexpr int kPrimeiroLote = 256;  // what a grid shows at once, and some more
constexpr int kLoteVisao = 256;     // asked by the view when it scrolls to the end
constexpr int kLoteFundo = 1000;    // read per idle step at most
// An idle step also stops after this long: rows of many columns from a busy server can take
// tens of milliseconds per thousand, and the GUI thread must not stall that long.
constexpr qint64 kPassoFundoNs = 8'000'000;
// A batched background open hands its first kPrimeiroLote rows over at once, the rest in
// pieces of at least this many and this far apart: each hand-over makes the grid lay itself
// out and paint again, and on a busy machine that is what the GUI thread waits for.
constexpr int kLoteFluxo = 2000;
constexpr qint64 kIntervaloFluxoMs = 100;

// Runs the query on this thread's main connection: aoAbrir gets its fields once it runs, aoLer
// each row in turn (false stops the reading). On Firebird its statement stays prepared on the
// connection for the next run of the same text: a search typed again and again costs the server
// no new prepare each time (several milliseconds for a search of many conditions). False with
// the database's text in erro.
bool lerConsultaNaThread(const ConsultaSQL& consulta, const std::function<void(const QStringList&)>& aoAbrir,
                         const std::function<bool(QVector<QVariant>&)>& aoLer, QString* erro)
{
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) {
        *erro = formBanco().ultimoErro();
        return false;
    }
    if (ehFirebird(db)) {
        bool aberta = false, semLeitura = false;
        QString motivo;
        const bool ok = formBanco().percorrerPreparada(
            consulta.texto, consulta.valores,
            [&](const QStringList& campos) {
                aberta = true;
                aoAbrir(campos);
            },
            aoLer, &motivo, &semLeitura);
        if (ok || aberta) {
            if (!ok) *erro = motivo;
            return ok;
        }
        // What failed before it ran is left to the driver, which reads every type and tells
        // the failure in its own words.
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(consulta.texto);
    if (ok) {
        for (const QVariant& v : consulta.valores) q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        *erro = q.lastError().text();
        return false;
    }
    const QStringList campos = camposDaConsulta(q);
    aoAbrir(campos);
    const int n = static_cast<int>(campos.size());
    while (q.next()) {
        QVector<QVariant> linha(n);
        for (int i = 0; i < n; ++i) linha[i] = q.value(i);
        if (!aoLer(linha)) break;
    }
    return true;
}
}

// The model and the pool tasks it started: a task posts its rows only while the model lives
// and the task's generation is the latest one. The lock keeps the model from going away
// while a task is posting to it.
struct ModeloConsulta::Compartilhado
{
    QMutex trava;
    ModeloConsulta* modelo = nullptr;
    std::atomic<quint64> geracao{0};
};

// One batched background open: the task adds rows under the lock and wakes whoever waits; the
// model takes them on its thread, told by a queued call (one on its way at a time).
struct ModeloConsulta::Fluxo
{
    QMutex trava;
    QWaitCondition mudou;
    bool ok = false;        // the query ran (then campos are set), else erro says why
    QString erro;
    QStringList campos;
    QList<QVector<QVariant>> prontas;
    bool fim = false;       // nothing more will come
    bool avisado = false;   // a queued call is on its way
};

QString textoColuna(const ColunaGrade& coluna, const QVariant& valor)
{
    if (!coluna.textos.isEmpty() && !valor.isNull()) {
        const auto t = coluna.textos.constFind(valor.toString());
        if (t != coluna.textos.cend()) return *t;
    }
    return textoCampo(valor, coluna.formato);
}

ModeloConsulta::ModeloConsulta(QObject* pai)
    : QAbstractTableModel(pai)
    , m_entrega(std::make_shared<Compartilhado>())
{
    m_entrega->modelo = this;
    m_temporizador.setInterval(0);
    connect(&m_temporizador, &QTimer::timeout, this, &ModeloConsulta::lerEmSegundoPlano);
}

ModeloConsulta::~ModeloConsulta()
{
    // The shared part always exists; saying so keeps GCC 12 from reading the increment below as
    // a write through a null pointer.
    if (!m_entrega) return;
    QMutexLocker trava(&m_entrega->trava);
    m_entrega->modelo = nullptr;
    ++m_entrega->geracao;
}

void ModeloConsulta::iniciarGeracao()
{
    ++m_entrega->geracao; // a task still reading sees it and stops
    // Rows of a batched open still on their way are dropped: the model holds what arrived.
    if (m_fluxo && !m_pendente) m_completo = true;
    m_pendente = false;
    m_fluxo.reset();
}

void ModeloConsulta::abrirEmSegundoPlano(const ConsultaSQL& consulta, Entrega modo)
{
    iniciarGeracao();
    const quint64 geracao = m_entrega->geracao.load();
    m_pendente = true;
    std::shared_ptr<Compartilhado> entrega = m_entrega;
    if (modo == Entrega::EmLotes) {
        auto fluxo = std::make_shared<Fluxo>();
        m_fluxo = fluxo;
        poolConsultas()->start([entrega, fluxo, consulta, geracao] {
            auto atual = [&] { return entrega->geracao.load() == geracao; };
            // Tells the model there is something to take, unless a call is already on its way.
            auto avisar = [&] {
                {
                    QMutexLocker t(&fluxo->trava);
                    if (fluxo->avisado) return;
                    fluxo->avisado = true;
                }
                QMutexLocker trava(&entrega->trava);
                if (!entrega->modelo || !atual()) return;
                QMetaObject::invokeMethod(
                    entrega->modelo, [m = entrega->modelo, fluxo] {
                        if (m->m_fluxo == fluxo) m->tomarDoFluxo(Espera::Nenhuma);
                    },
                    Qt::QueuedConnection);
            };
            auto entregar = [&](QList<QVector<QVariant>>& lote, bool fim) {
                QMutexLocker t(&fluxo->trava);
                fluxo->prontas.append(std::move(lote));
                lote.clear();
                fluxo->fim = fim;
                fluxo->mudou.wakeAll();
            };
            QList<QVector<QVariant>> lote;
            bool primeiro = true;
            QElapsedTimer desdeEntrega;
            QString erro;
            const bool ok = lerConsultaNaThread(
                consulta,
                [&](const QStringList& campos) {
                    QMutexLocker t(&fluxo->trava);
                    fluxo->ok = true;
                    fluxo->campos = campos;
                    fluxo->mudou.wakeAll();
                },
                [&](QVector<QVariant>& linha) {
                    // A newer request (or the model's end) replaced this one: stop reading.
                    if (!atual()) return false;
                    lote << std::move(linha);
                    if (primeiro ? lote.size() >= kPrimeiroLote
                                 : lote.size() >= kLoteFluxo && desdeEntrega.elapsed() >= kIntervaloFluxoMs) {
                        entregar(lote, false);
                        avisar();
                        primeiro = false;
                        desdeEntrega.start();
                    }
                    return true;
                },
                &erro);
            // The statement and its transaction have ended here.
            if (ok) {
                entregar(lote, true);
            } else {
                QMutexLocker t(&fluxo->trava);
                // Rows read before a failure stay; the failure of a query that never ran is told.
                if (!fluxo->ok) fluxo->erro = erro;
                fluxo->prontas.append(std::move(lote));
                fluxo->fim = true;
                fluxo->mudou.wakeAll();
            }
            avisar();
        });
        return;
    }
    poolConsultas()->start([entrega, consulta, geracao] {
        auto atual = [&] { return entrega->geracao.load() == geracao; };
        QStringList campos;
        QList<QVector<QVariant>> linhas;
        QString erro;
        bool substituida = false;
        bool ok = lerConsultaNaThread(
            consulta, [&](const QStringList& c) { campos = c; },
            [&](QVector<QVariant>& linha) {
                // A newer request replaced this one: stop reading.
                if (linhas.size() % 256 == 0 && !atual()) {
                    substituida = true;
                    return false;
                }
                linhas << std::move(linha);
                return true;
            },
            &erro);
        if (substituida) return;
        // The statement and its transaction have ended, before the rows are handed over.
        QMutexLocker trava(&entrega->trava);
        if (!entrega->modelo || !atual()) return;
        QMetaObject::invokeMethod(
            entrega->modelo,
            [m = entrega->modelo, geracao, ok, erro, campos, linhas = std::move(linhas)]() mutable {
                m->receberLinhas(geracao, ok, erro, campos, std::move(linhas));
            },
            Qt::QueuedConnection);
    });
}

void ModeloConsulta::tomarDoFluxo(Espera espera)
{
    const std::shared_ptr<Fluxo> fluxo = m_fluxo;
    if (!fluxo) return;
    QList<QVector<QVariant>> novas;
    bool fim = false, ok = false;
    QString erro;
    QStringList campos;
    {
        QMutexLocker t(&fluxo->trava);
        fluxo->avisado = false;
        if (espera == Espera::Fim)
            while (!fluxo->fim) fluxo->mudou.wait(&fluxo->trava);
        else if (espera == Espera::Proxima)
            while (!fluxo->fim && fluxo->prontas.isEmpty()) fluxo->mudou.wait(&fluxo->trava);
        // Nothing new yet (the first hand-over comes with the first rows or the end).
        if (!fluxo->fim && fluxo->prontas.isEmpty()) return;
        novas = std::move(fluxo->prontas);
        fluxo->prontas.clear();
        fim = fluxo->fim;
        ok = fluxo->ok;
        erro = fluxo->erro;
        if (m_pendente) campos = fluxo->campos;
    }
    if (fim) m_fluxo.reset();
    if (m_pendente) {
        m_pendente = false;
        trocarLinhas(ok, campos, std::move(novas), fim);
        emit aberturaConcluida(ok, erro);
        return;
    }
    if (!novas.isEmpty()) {
        const int primeira = linhas();
        beginInsertRows(QModelIndex(), primeira, primeira + static_cast<int>(novas.size()) - 1);
        m_linhas.append(std::move(novas));
        endInsertRows();
    }
    if (fim) {
        m_completo = true;
        emit leituraConcluida();
    }
}

void ModeloConsulta::esperarAbertura()
{
    if (m_pendente && m_fluxo) tomarDoFluxo(Espera::Proxima);
}

void ModeloConsulta::lerMais(int maximo, bool esperar)
{
    // A batched open that shows nothing yet: its rows are the ones asked for.
    if (esperar && m_pendente && m_fluxo && !m_aberto) tomarDoFluxo(Espera::Proxima);
    if (m_completo) return;
    if (m_fluxo && !m_pendente)
        tomarDoFluxo(esperar ? (maximo < 0 ? Espera::Fim : Espera::Proxima) : Espera::Nenhuma);
    else
        lerLinhas(maximo, true);
}

void ModeloConsulta::receberLinhas(quint64 geracao, bool ok, const QString& erro, const QStringList& campos,
                                   QList<QVector<QVariant>> linhas)
{
    if (geracao != m_entrega->geracao.load()) return; // an older request's rows
    m_pendente = false;
    trocarLinhas(ok, campos, std::move(linhas));
    emit aberturaConcluida(ok, erro);
}

void ModeloConsulta::definirLinhas(const QStringList& campos, QList<QVector<QVariant>> linhas,
                                   const QString& campoOrdenado)
{
    iniciarGeracao();
    trocarLinhas(true, campos, std::move(linhas));
    if (campos.contains(campoOrdenado)) m_campoOrdem = campoOrdenado;
}

void ModeloConsulta::trocarLinhas(bool ok, const QStringList& campos, QList<QVector<QVariant>> linhas, bool completo,
                                  bool daThread)
{
    beginResetModel();
    encerrarConsulta();
    m_campoOrdem.clear();
    m_ordem = Qt::AscendingOrder;
    m_campos = ok ? campos : QStringList();
    descartarLinhas();
    m_linhas = ok ? std::move(linhas) : QList<QVector<QVariant>>();
    m_linhasDestaThread = daThread;
    m_campoDaColuna.clear();
    for (const ColunaGrade& c : m_colunas) m_campoDaColuna << indiceCampo(c.campo);
    m_aberto = ok;
    m_completo = completo || !ok;
    endResetModel();
    if (ok && m_completo) emit leituraConcluida();
}

void ModeloConsulta::definirColunas(const QList<ColunaGrade>& colunas)
{
    beginResetModel();
    m_colunas = colunas;
    m_campoDaColuna.clear();
    for (const ColunaGrade& c : m_colunas) m_campoDaColuna << indiceCampo(c.campo);
    endResetModel();
}

int ModeloConsulta::colunaDoCampo(const QString& campo) const
{
    for (int i = 0; i < m_colunas.size(); ++i)
        if (m_colunas[i].campo == campo) return i;
    return -1;
}

bool ModeloConsulta::abrir(const QSqlDatabase& db, const ConsultaSQL& consulta, QString* erro)
{
    iniciarGeracao();
    beginResetModel();
    encerrarConsulta();
    descartarLinhas();
    m_linhasDestaThread = true; // lerLinhas reads them here
    m_campos.clear();
    m_campoOrdem.clear();
    m_ordem = Qt::AscendingOrder;
    m_aberto = false;
    m_completo = true;

    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    bool ok = q->prepare(consulta.texto);
    if (ok) {
        for (const QVariant& v : consulta.valores) q->addBindValue(v);
        ok = q->exec();
    }
    if (!ok) {
        if (erro) *erro = q->lastError().text();
        m_campoDaColuna.fill(-1, m_colunas.size());
        endResetModel();
        return false;
    }
    m_campos = camposDaConsulta(*q);
    m_campoDaColuna.clear();
    for (const ColunaGrade& c : m_colunas) m_campoDaColuna << indiceCampo(c.campo);
    m_consulta = std::move(q);
    m_aberto = true;
    m_completo = false;
    lerLinhas(kPrimeiroLote, false);
    endResetModel();
    if (m_completo)
        emit leituraConcluida();
    else if (m_segundoPlano)
        m_temporizador.start();
    return true;
}

bool ModeloConsulta::abrirCompleta(const ConsultaSQL& consulta, QString* erro)
{
    const QSqlDatabase db = formBanco().Banco();
    QStringList campos;
    QList<QVector<QVariant>> linhas;
    if (!ehFirebird(db) || !formBanco().linhasPreparadas(consulta.texto, consulta.valores, &campos, &linhas)) {
        if (!abrir(db, consulta, erro)) return false;
        buscarTodas();
        return true;
    }
    iniciarGeracao();
    trocarLinhas(true, campos, std::move(linhas), true, true);
    return true;
}

void ModeloConsulta::descartarLinhas()
{
    if (m_linhasDestaThread)
        DescarteEmEtapas::descartar(std::move(m_linhas));
    else if (!m_linhas.isEmpty())
        poolDescartes()->start([velhas = std::move(m_linhas)]() mutable {
            [[maybe_unused]] const bool longa = velhas.size() >= kLinhasLongas;
            velhas = {};
#ifdef __GLIBC__
            // What the long list held goes back to the system. With its quick lists on (where
            // ajustarAlocadorMemoria was not called) the allocator would also keep a million
            // freed pieces in the arena of the thread that read them and sort them out at that
            // thread's next larger request: 50 to 70 ms in the prepare of the next search there.
            if (longa) malloc_trim(0);
#endif
        });
    m_linhas = {};
}

void ModeloConsulta::fechar()
{
    iniciarGeracao();
    beginResetModel();
    encerrarConsulta();
    descartarLinhas();
    m_aberto = false;
    m_completo = true;
    endResetModel();
}

void ModeloConsulta::encerrarConsulta()
{
    m_temporizador.stop();
    m_consulta.reset(); // ends the statement and its transaction
}

void ModeloConsulta::lerLinhas(int maximo, bool anunciar, qint64 limiteNs)
{
    if (m_completo || !m_consulta) return;
    const int n = static_cast<int>(m_campos.size());
    QList<QVector<QVariant>> novas;
    bool fim = false;
    QElapsedTimer relogio;
    relogio.start();
    while ((maximo < 0 || novas.size() < maximo) && (limiteNs < 0 || relogio.nsecsElapsed() < limiteNs)) {
        if (!m_consulta->next()) {
            fim = true;
            break;
        }
        QVector<QVariant> linha(n);
        for (int i = 0; i < n; ++i) linha[i] = m_consulta->value(i);
        novas << std::move(linha);
    }
    if (!novas.isEmpty()) {
        const int primeira = linhas();
        if (anunciar) beginInsertRows(QModelIndex(), primeira, primeira + static_cast<int>(novas.size()) - 1);
        m_linhas.append(std::move(novas));
        if (anunciar) endInsertRows();
    }
    if (fim) {
        m_completo = true;
        encerrarConsulta();
        if (anunciar) emit leituraConcluida();
    }
}

void ModeloConsulta::lerEmSegundoPlano()
{
    if (m_completo || !m_consulta) {
        m_temporizador.stop();
        return;
    }
    lerLinhas(kLoteFundo, true, kPassoFundoNs);
}

void ModeloConsulta::buscarTodas() { lerMais(-1, true); }

void ModeloConsulta::definirLeituraEmSegundoPlano(bool ligada)
{
    m_segundoPlano = ligada;
    if (!ligada)
        m_temporizador.stop();
    else if (!m_completo)
        m_temporizador.start();
}

int ModeloConsulta::indiceCampo(const QString& campo) const
{
    // Firebird names an unquoted alias in upper case ("AS funcionarionome" comes back as
    // FUNCIONARIONOME): a name is matched as written first, then without regard to case.
    const int exato = static_cast<int>(m_campos.indexOf(campo));
    if (exato >= 0) return exato;
    for (int i = 0; i < m_campos.size(); ++i)
        if (m_campos[i].compare(campo, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant ModeloConsulta::valor(int linha, int indice) const
{
    if (linha < 0 || linha >= linhas() || indice < 0 || indice >= m_campos.size()) return QVariant();
    return m_linhas[linha][indice];
}

QVariant ModeloConsulta::valor(int linha, const QString& campo) const { return valor(linha, indiceCampo(campo)); }

QString ModeloConsulta::texto(int linha, const QString& campo) const
{
    const int c = colunaDoCampo(campo);
    if (c < 0) return textoCampo(valor(linha, campo), FormatoCampo::Padrao);
    return textoColuna(m_colunas[c], valor(linha, campo));
}

int ModeloConsulta::localizar(const QString& campo, const QVariant& procurado)
{
    if (m_pendente && m_fluxo && !m_aberto) tomarDoFluxo(Espera::Proxima);
    const int f = indiceCampo(campo);
    if (f < 0) return -1;
    int inicio = 0;
    for (;;) {
        for (int i = inicio; i < linhas(); ++i)
            if (m_linhas[i][f] == procurado) return i;
        if (m_completo) return -1;
        inicio = linhas();
        lerMais(kLoteFundo, true);
    }
}

void ModeloConsulta::ordenarLinhas(QList<QVector<QVariant>>& linhas, int f, Qt::SortOrder ordem)
{
    if (f < 0) return;
    // Texts sort by the regional collation (accents and case as a reader expects), numbers
    // and dates by value, NULL first.
    QCollator colacao(localeBR());
    colacao.setCaseSensitivity(Qt::CaseInsensitive);
    colacao.setNumericMode(true);
    bool texto = false;
    for (const auto& l : linhas)
        if (!l[f].isNull()) {
            texto = !valorNumerico(l[f]) && l[f].typeId() != QMetaType::QDateTime && l[f].typeId() != QMetaType::QDate
                    && l[f].typeId() != QMetaType::QTime;
            break;
        }
    QVector<QCollatorSortKey> chaves;
    if (texto) {
        chaves.reserve(linhas.size());
        for (const auto& l : linhas) chaves << colacao.sortKey(l[f].toString());
    }
    QVector<int> ordemLinhas(static_cast<int>(linhas.size()));
    std::iota(ordemLinhas.begin(), ordemLinhas.end(), 0);
    auto menor = [&](int a, int b) {
        const QVariant& va = linhas[a][f];
        const QVariant& vb = linhas[b][f];
        if (va.isNull() || vb.isNull()) return va.isNull() && !vb.isNull();
        if (texto) return chaves[a].compare(chaves[b]) < 0;
        return QVariant::compare(va, vb) == QPartialOrdering::Less;
    };
    if (ordem == Qt::AscendingOrder)
        std::stable_sort(ordemLinhas.begin(), ordemLinhas.end(), menor);
    else
        std::stable_sort(ordemLinhas.begin(), ordemLinhas.end(), [&](int a, int b) { return menor(b, a); });

    QList<QVector<QVariant>> ordenadas;
    ordenadas.reserve(linhas.size());
    for (int i : ordemLinhas) ordenadas << std::move(linhas[i]);
    linhas = std::move(ordenadas);
}

void ModeloConsulta::ordenar(const QString& campo)
{
    if (!m_aberto || m_linhas.isEmpty()) return;
    const int f = indiceCampo(campo);
    if (f < 0) return;
    buscarTodas();
    const Qt::SortOrder nova =
        (m_campoOrdem == campo && m_ordem == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    beginResetModel();
    ordenarLinhas(m_linhas, f, nova);
    m_campoOrdem = campo;
    m_ordem = nova;
    endResetModel();
}

int ModeloConsulta::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : linhas(); }

int ModeloConsulta::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : static_cast<int>(m_colunas.size());
}

QVariant ModeloConsulta::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= linhas() || indice.column() >= m_colunas.size()) return QVariant();
    const ColunaGrade& c = m_colunas[indice.column()];
    const QVariant v = valor(indice.row(), m_campoDaColuna.value(indice.column(), -1));
    switch (papel) {
    case Qt::DisplayRole:
        return textoColuna(c, v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        return static_cast<int>(c.alinhamento);
    default:
        return QVariant();
    }
}

QVariant ModeloConsulta::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= m_colunas.size()) return QVariant();
    if (papel == Qt::DisplayRole) return m_colunas[secao].titulo;
    return QVariant();
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& indice) const
{
    if (!indice.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool ModeloConsulta::canFetchMore(const QModelIndex& pai) const { return !pai.isValid() && !m_completo; }

void ModeloConsulta::fetchMore(const QModelIndex& pai)
{
    if (!pai.isValid()) lerMais(kLoteVisao, false);
}

QString dataSetParaTextoTab(ModeloConsulta& modelo)
{
    modelo.buscarTodas();
    const QStringList campos = modelo.campos();
    QString t;
    for (const QString& c : campos) t += c + '\t';
    t += '\r';
    for (int l = 0; l < modelo.linhas(); ++l) {
        for (int c = 0; c < campos.size(); ++c) {
            QString v = textoPadraoCampo(modelo.valor(l, c));
            v.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
            v.replace(u'\r', QLatin1String("\\n"));
            v.replace(u'\n', QLatin1String("\\n"));
            t += v + '\t';
        }
        t += QLatin1String("\r\n");
    }
    return t;
}
