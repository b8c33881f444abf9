/*
 * Blocks the calling thread until a file of the emitter appears or changes, and reads what such
 * files say. The waits rest on vigiar, which joins folder notifications, a check once a second and
 * a timeout in a local event loop. esperarArquivo looks for names through it,
 * esperarArquivoDoEmissor cuts that into slices to look at the emitter's process in between, and
 * esperarGeracao, esperarEnvio and esperarProtocolo add delays and log lines. A file left from an
 * earlier command counts as an answer, so it must be gone before the new command is written.
 * lerValorXML uses esperarMudanca to wait out a document that is still incomplete.
 */
#include "fiscal/emissor/esperasEmissor.h"

#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QXmlStreamReader>

namespace {
const QString kLogs = QLatin1String(kPastaLogsEmissor) + QLatin1Char('/');

// Watches pasta and the sub-folders the names go through (added as they appear) until
// encontrado() answers true or prazoMs passes.
bool vigiar(const QString& pasta, const QStringList& subpastas, int prazoMs, const std::function<bool()>& encontrado,
            const QString& arquivo = QString())
{
    // Looking before anything is set up makes a wait of 0 ms a plain check, which
    // esperarArquivoDoEmissor uses for its last look.
    if (encontrado()) return true;
    if (prazoMs <= 0) return false;
    QEventLoop laco;
    QFileSystemWatcher vigia;
    // Run again at each notification: a sub-folder may be created during the wait, and
    // QFileSystemWatcher drops a path once it is removed or renamed. Paths already watched are
    // left out.
    auto observar = [&] {
        QStringList p{pasta};
        for (const QString& s : subpastas) {
            const QString c = procurarArquivo(pasta, s);
            if (!c.isEmpty()) p << c;
        }
        for (const QString& c : p)
            if (QFileInfo(c).isDir() && !vigia.directories().contains(c)) vigia.addPath(c);
        if (!arquivo.isEmpty() && QFileInfo(arquivo).isFile() && !vigia.files().contains(arquivo)) vigia.addPath(arquivo);
    };
    bool achou = false;
    // The watch is renewed before the look, so a file that lands in a new sub-folder after the
    // look still raises a notification.
    auto verificar = [&] {
        observar();
        if (encontrado()) {
            achou = true;
            laco.quit();
        }
    };
    observar();
    QObject::connect(&vigia, &QFileSystemWatcher::directoryChanged, &laco, verificar);
    QObject::connect(&vigia, &QFileSystemWatcher::fileChanged, &laco, verificar);
    QTimer fim;
    fim.setSingleShot(true);
    QObject::connect(&fim, &QTimer::timeout, &laco, &QEventLoop::quit);
    // Only a safety net for a folder whose changes the system does not report.
    QTimer rede;
    rede.setInterval(1000);
    QObject::connect(&rede, &QTimer::timeout, &laco, verificar);
    fim.start(prazoMs);
    rede.start();
    // A file that came between the first check and the watch.
    QTimer::singleShot(0, &laco, verificar);
    laco.exec();
    // The second look catches a file that came just as the timeout ended the loop.
    return achou || encontrado();
}

// The distinct folder parts of the names: "Logs/1-pro-lot.xml" and "Logs/1-rec.xml" give "Logs"
// once, and a name without a slash gives nothing, since pasta itself is watched anyway.
QStringList subpastasDe(const QStringList& nomes)
{
    QStringList r;
    for (const QString& n : nomes) {
        const int b = n.lastIndexOf('/');
        if (b > 0 && !r.contains(n.left(b))) r << n.left(b);
    }
    return r;
}

// The order of nomes is the priority when several files exist. A folder with a matching name is
// passed over.
QString primeiroExistente(const QString& pasta, const QStringList& nomes)
{
    for (const QString& n : nomes) {
        const QString c = procurarArquivo(pasta, n);
        if (!c.isEmpty() && QFileInfo(c).isFile()) return c;
    }
    return {};
}

QString doisDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Adds nothing to the log when the answer file is missing or cannot be read. registrar is called
// without a check, so it must hold a function.
void acrescentarResposta(const QString& pasta, const RegistroEspera& registrar)
{
    const QString sai = procurarArquivo(pasta, QLatin1String(kArquivoResposta));
    QString texto;
    if (!sai.isEmpty() && lerTextoEmissor(sai, &texto)) registrar(texto);
}
}

namespace {
// How often a wait looks at the emitter's process: an emitter that stopped while it held the
// command is said at once, not after the whole schedule.
constexpr int kOlharEmissorMs = 250;

QString mensagemEmissorParou()
{
    return QStringLiteral("O Emissor Fiscal (ACBrMonitor) parou enquanto atendia o comando: a nota fica pendente e será "
                          "consultada quando ele for aberto de novo. Abra o Emissor Fiscal (ícone próximo ao relógio) e "
                          "tente novamente.");
}

// esperarArquivo in slices, the emitter's process looked at between them; *parou (when
// given) gets the message once it is gone.
QString esperarArquivoDoEmissor(const QString& pasta, const QStringList& nomes, int prazoMs, QString* parou)
{
    // Without a place for the message the process is not looked at and the whole time is spent in
    // one wait.
    if (!parou) return esperarArquivo(pasta, nomes, prazoMs);
    QElapsedTimer relogio;
    relogio.start();
    while (true) {
        // With prazoMs 600 the slices are about 250, 250 and 100 ms. The remainder is taken before
        // the slice, so a remainder of 250 or less marks the slice just finished as the last one.
        const int resta = int(qMax<qint64>(0, prazoMs - relogio.elapsed()));
        const QString achado = esperarArquivo(pasta, nomes, qMin(resta, kOlharEmissorMs));
        if (!achado.isEmpty()) return achado;
        if (emissorParado(pasta)) {
            // An answer written just before it ended still counts.
            const QString ultimo = esperarArquivo(pasta, nomes, 0);
            if (ultimo.isEmpty()) *parou = mensagemEmissorParou();
            return ultimo;
        }
        if (resta <= kOlharEmissorMs) return {};
    }
}
}

QString esperarRespostaEmissor(const QString& pastaEmissor, const QStringList& nomes, int prazoMs, QString* parou)
{
    QString motivo;
    return esperarArquivoDoEmissor(pastaEmissor, nomes, prazoMs, parou ? parou : &motivo);
}

QString horaLogEmissor() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

QString esperarArquivo(const QString& pasta, const QStringList& nomes, int prazoMs)
{
    QString achado;
    vigiar(pasta, subpastasDe(nomes), prazoMs, [&] {
        achado = primeiroExistente(pasta, nomes);
        return !achado.isEmpty();
    });
    return achado;
}

// Compares existence, size and modification time with a snapshot taken on entry, so only changes
// after the call count. The file is watched besides its folder because a write into an existing
// file need not be reported as a change of the folder.
bool esperarMudanca(const QString& caminho, int prazoMs)
{
    const QFileInfo antes(caminho);
    const bool existia = antes.exists();
    const QDateTime quando = antes.lastModified();
    const qint64 tamanho = antes.size();
    return vigiar(antes.absolutePath(), {}, prazoMs, [&] {
        QFileInfo agora(caminho);
        agora.refresh();
        return agora.exists() != existia || agora.size() != tamanho || agora.lastModified() != quando;
    }, caminho);
}

// These add up to 15.1 s for the generation and 35.1 s for the send, the longest each wait lasts
// when no answer comes.
QList<int> atrasosGeracao() { return {100, 500, 1000, 1500, 2000, 2000, 3000, 5000}; }
QList<int> atrasosEnvio() { return {100, 500, 1000, 1500, 2000, 2000, 3000, 5000, 5000, 5000, 10000}; }

bool esperarGeracao(const QString& pastaEmissor, const RegistroEspera& registrar, const QList<int>& atrasos, QString* parou)
{
    const QStringList alvo{QLatin1String(kArquivoResposta)};
    for (int i = 0; i < atrasos.size(); ++i) {
        // The number trails the delay by one: the first delay runs silently, and the second, with
        // i = 1, is announced as 01.
        if (i > 0) registrar(horaLogEmissor() + QStringLiteral(" - Verificação N° ") + doisDigitos(i));
        if (!esperarArquivoDoEmissor(pastaEmissor, alvo, atrasos[i], parou).isEmpty()) {
            if (i > 0 && i == atrasos.size() - 1) registrar(horaLogEmissor() + QStringLiteral(" - Verificação N° ") + doisDigitos(i + 1));
            return true;
        }
        // Nothing here clears *parou, so it must be empty on entry: text left from an earlier wait
        // would be taken for a stop.
        if (parou && !parou->isEmpty()) {
            registrar(horaLogEmissor() + QStringLiteral(" - ") + *parou);
            return false;
        }
    }
    return false;
}

QString esperarEnvio(const QString& pastaEmissor, bool sincrono, const RegistroEspera& registrar, const QList<int>& atrasos,
                     QString* parou)
{
    const QString alvo = kLogs + (sincrono ? QStringLiteral("1-pro-lot.xml") : QStringLiteral("1-rec.xml"));
    const QString recibo = kLogs + QStringLiteral("1-rec.xml");
    QString achado;
    for (int i = 0; i < atrasos.size() && achado.isEmpty(); ++i) {
        if (i > 0) registrar(horaLogEmissor() + QStringLiteral(" - Aguardando comunicação com a Sefaz... ") + doisDigitos(i));
        // From step 05 on a receipt also ends a synchronous send.
        QStringList nomes{alvo};
        // With the standard delays this begins after 100 + 500 + 1000 + 1500 + 2000 = 5100 ms. The
        // expected file stays first in the list, so it wins when both are there.
        if (i >= 5) nomes << recibo;
        achado = esperarArquivoDoEmissor(pastaEmissor, nomes, atrasos[i], parou);
        if (parou && !parou->isEmpty()) {
            registrar(horaLogEmissor() + QStringLiteral(" - ") + *parou);
            return {};
        }
    }
    // A send the emitter took is still with the authority: the caller says so. One it never
    // took was not sent.
    if (achado.isEmpty() && !procurarArquivo(pastaEmissor, QLatin1String(kArquivoComando)).isEmpty())
        registrar(horaLogEmissor() +
                  QStringLiteral(" - Arquivo XML não foi enviado. Verifique sua conexão de Internet e o motivo do erro..."));
    // Reached with or without an answer, so the operator sees what the emitter wrote in both
    // cases. Only the return for a stopped emitter passes it by.
    acrescentarResposta(pastaEmissor, registrar);
    return achado;
}

QString esperarProtocolo(const QString& pastaEmissor, const QString& nRec, const RegistroEspera& registrar,
                         int primeiraMs, int restoMs, QString* parou)
{
    const QString nome = kLogs + (nRec.isEmpty() ? QStringLiteral("1-pro-lot.xml") : nRec + QStringLiteral("-pro-rec.xml"));
    // The first wait is silent so that a quick answer leaves no line in the log. When the emitter
    // has stopped, the longer second wait is skipped.
    QString achado = esperarArquivoDoEmissor(pastaEmissor, {nome}, primeiraMs, parou);
    if (achado.isEmpty() && !(parou && !parou->isEmpty())) {
        registrar(horaLogEmissor() + QStringLiteral(" - Aguardando arquivo: ") + QDir(pastaEmissor).filePath(nome));
        achado = esperarArquivoDoEmissor(pastaEmissor, {nome}, restoMs, parou);
    }
    if (achado.isEmpty() && parou && !parou->isEmpty()) registrar(horaLogEmissor() + QStringLiteral(" - ") + *parou);
    return achado;
}

bool lerValorXML(const QString& caminho, const QStringList& caminhoElementos, QString* valor, QString* erro,
                 int prazoCompletoMs)
{
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        QFile f(caminho);
        QString motivo;
        if (!f.open(QIODevice::ReadOnly)) {
            motivo = QStringLiteral("Não foi possível ler %1").arg(caminho);
        } else {
            QXmlStreamReader x(&f);
            int nivel = 0; // elements of the path matched so far
            int profundidade = 0;
            bool achou = false;
            while (!x.atEnd() && !achou) {
                x.readNext();
                if (x.isStartElement()) {
                    ++profundidade;
                    // An element counts only directly below the last one matched. For
                    // retConsSitNFe/cStat, one level is matched after the root, so cStat must be
                    // at depth 2; the cStat inside protNFe/infProt is at depth 4 and is passed
                    // over.
                    if (profundidade == nivel + 1 && nivel < caminhoElementos.size() &&
                        x.name() == caminhoElementos[nivel]) {
                        ++nivel;
                        if (nivel == caminhoElementos.size()) {
                            *valor = x.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                            achou = true;
                        }
                    }
                } else if (x.isEndElement()) {
                    // Leaving a matched element takes its level back, so a later sibling of the
                    // same name can still lead to the value.
                    if (profundidade == nivel) --nivel;
                    --profundidade;
                }
            }
            if (x.hasError() && !achou) motivo = QStringLiteral("XML inválido em %1: %2").arg(caminho, x.errorString());
            else if (!achou) motivo = QStringLiteral("Elemento %1 não encontrado em %2").arg(caminhoElementos.join('/'), caminho);
            else return true;
            // A document cut short may still be being written: wait for it to change.
            if (!x.hasError() || x.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                // A malformed document or a missing element fails at once, whatever time is left;
                // only a document that ends too early is worth waiting for.
                if (erro) *erro = motivo;
                return false;
            }
        }
        // A file that could not be opened also comes here and is tried again after a change. With
        // prazoCompletoMs 0 there is exactly one pass.
        const int resta = prazoCompletoMs - static_cast<int>(relogio.elapsed());
        if (resta <= 0 || !esperarMudanca(caminho, resta)) {
            if (erro) *erro = motivo;
            return false;
        }
    }
}

bool lerProtocolo(const QString& caminho, RespostaProtocolo* r, QString* erro)
{
    QString raiz;
    {
        QFile f(caminho);
        if (f.open(QIODevice::ReadOnly)) {
            QXmlStreamReader x(&f);
            while (!x.atEnd())
                if (x.readNext() == QXmlStreamReader::StartElement) {
                    raiz = x.name().toString();
                    break;
                }
        }
    }
    // With no root to read, a default one lets lerValorXML run all the same, so it can wait for
    // the file or give the reason.
    if (raiz.isEmpty()) raiz = QStringLiteral("retEnviNFe");
    const QStringList base{raiz, QStringLiteral("protNFe"), QStringLiteral("infProt")};
    if (!lerValorXML(caminho, base + QStringList{QStringLiteral("cStat")}, &r->cStat, erro)) return false;
    QString motivo;
    // The text is optional: without it the call still succeeds and r->xMotivo keeps what it held.
    if (lerValorXML(caminho, base + QStringList{QStringLiteral("xMotivo")}, &motivo, nullptr, 0)) r->xMotivo = motivo;
    return true;
}

// Only a text that starts with ERRO, in any letter case, is returned. An empty result therefore
// does not prove that the document was printed: it also stands for no answer in time.
QString falhaImpressaoEmissor(const QString& pastaEmissor, int prazoMs)
{
    const QString sai = esperarRespostaEmissor(pastaEmissor, {QLatin1String(kArquivoResposta)}, prazoMs);
    QString texto;
    // The answer is written whole and renamed into place: found, it can be read.
    if (sai.isEmpty() || !lerTextoEmissor(sai, &texto)) return {};
    texto = texto.trimmed();
    return texto.startsWith(QLatin1String("ERRO"), Qt::CaseInsensitive) ? texto : QString();
}

// Reads what is there now without waiting, so it belongs after a wait that found the answer.
QString lerRespostaINI(const QString& pastaEmissor, const QString& secao, const QString& chave)
{
    const QString sai = procurarArquivo(pastaEmissor, QLatin1String(kArquivoResposta));
    QString texto;
    if (sai.isEmpty() || !lerTextoEmissor(sai, &texto)) return {};
    return valorRespostaINI(texto, secao, chave);
}

// Section and key ignore letter case, and the first match wins. From "[Status]" followed by
// "CStat=100", Status and cstat give "100". Only the first equals sign splits a line, so the value
// may contain others.
QString valorRespostaINI(const QString& texto, const QString& secao, const QString& chave)
{
    bool naSecao = false;
    for (QString l : texto.split('\n')) {
        l = l.trimmed();
        if (l.startsWith('[') && l.endsWith(']')) {
            naSecao = l.mid(1, l.size() - 2).trimmed().compare(secao, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int igual = l.indexOf('=');
        if (naSecao && igual > 0 && l.left(igual).trimmed().compare(chave, Qt::CaseInsensitive) == 0)
            return l.mid(igual + 1).trimmed();
    }
    return {};
}

bool cStatRecuperarNumero(const QString& cStat)
{
    return cStat == QLatin1String("539");
}
