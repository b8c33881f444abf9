// Stand-in of the TEF client: it watches the request folder for intpos.001 and answers in the
// response folder the way the client does, with the status file first (intpos.sts) and then,
// for the operations that have one, the answer (written aside and renamed, its name in upper
// case as the client may write it). An approved card sale stays pending until a CNF confirms
// it or an NCN undoes it.
//
// Options: --req DIR, --resp DIR (both created), --controle DIR (the script and the record),
// --sair-com-stdin (ends when its standard input closes).
//
// In the control folder:
//   roteiro.json   a JSON array of answers, one taken per CRT or ADM (none left: approve):
//                  {"acao": "aprovar" | "negar" | "semResposta", "mensagem", "nsu", "bandeira",
//                   "cnpj", "parcelas", "rede", "viasSeparadas": true, "viaReduzida": true,
//                   "atrasoMs": the customer's time at the PIN pad, between the status file and the answer,
//                   "atrasoStatusMs": how long the client takes the request before it acknowledges it}
//                  viaReduzida adds the customer's short copy (710-000 and 711-nnn)
//   registro.jsonl every request received, one JSON object of its fields per line
//   estado.json    {"pendentes": [nsu...], "confirmadas": [...], "desfeitas": [...]}
//
// As the client, it never writes an answer over one the program has not read yet: the next
// answer waits (a while at most) until the response folder's answer is gone.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
using Par = QPair<QString, QString>;
QString pastaReq, pastaResp, pastaControle;
QStringList pendentes, confirmadas, desfeitas;
int sequencia = 0;

QString procurar(const QString& pasta, const QString& nome)
{
    const QDir d(pasta);
    for (const QString& n : d.entryList(QDir::Files))
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return d.filePath(n);
    return {};
}

QList<QPair<QString, QString>> ler(const QByteArray& conteudo)
{
    QList<QPair<QString, QString>> r;
    for (const QByteArray& bruta : conteudo.split('\n')) {
        const QString l = QString::fromLatin1(bruta).trimmed();
        const qsizetype i = l.indexOf(QLatin1String(" = "));
        if (i == 7) r.append(Par{l.left(7), l.mid(10)});
    }
    return r;
}

QString valor(const QList<QPair<QString, QString>>& campos, const QString& tag)
{
    for (const auto& c : campos)
        if (c.first == tag) return c.second;
    return {};
}

void gravar(const QString& caminho, const QByteArray& dados)
{
    const QString aparte = caminho + QStringLiteral(".parcial");
    QFile f(aparte);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(dados);
    f.close();
    // One rename that replaces the old file: a reader finds the old one or the new one, never none.
    std::rename(QFile::encodeName(aparte).constData(), QFile::encodeName(caminho).constData());
}

QByteArray texto(const QList<QPair<QString, QString>>& campos)
{
    QByteArray r;
    for (const auto& [t, v] : campos) r += t.toLatin1() + " = " + v.toLatin1() + "\r\n";
    return r + "999-999 = 0\r\n";
}

void salvarEstado()
{
    QJsonObject o;
    o["pendentes"] = QJsonArray::fromStringList(pendentes);
    o["confirmadas"] = QJsonArray::fromStringList(confirmadas);
    o["desfeitas"] = QJsonArray::fromStringList(desfeitas);
    gravar(QDir(pastaControle).filePath("estado.json"), QJsonDocument(o).toJson());
}

QJsonObject proximoRoteiro()
{
    const QString caminho = QDir(pastaControle).filePath("roteiro.json");
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QJsonArray a = QJsonDocument::fromJson(f.readAll()).array();
    f.close();
    if (a.isEmpty()) return {};
    const QJsonObject r = a.first().toObject();
    a.removeFirst();
    gravar(caminho, QJsonDocument(a).toJson());
    return r;
}

void registrar(const QList<QPair<QString, QString>>& campos)
{
    QJsonObject o;
    for (const auto& [t, v] : campos) o[t] = v;
    QFile f(QDir(pastaControle).filePath("registro.jsonl"));
    if (f.open(QIODevice::Append)) f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n");
}

void responder(const QList<QPair<QString, QString>>& pedido)
{
    const QString cabecalho = valor(pedido, "000-000");
    const QString id = valor(pedido, "001-000");
    // A confirmation or undoing is kept before it is acknowledged: whoever saw the status file
    // finds it in the state.
    if (cabecalho == QLatin1String("CNF") || cabecalho == QLatin1String("NCN")) {
        const QString nsu = valor(pedido, "012-000");
        if (pendentes.removeAll(nsu) > 0) (cabecalho == QLatin1String("CNF") ? confirmadas : desfeitas) << nsu;
        salvarEstado();
        gravar(QDir(pastaResp).filePath("intpos.sts"), texto({{"000-000", cabecalho}, {"001-000", id}}));
        return;
    }
    // The script is taken when the request is: its acknowledgement may come late.
    const bool temRoteiro = cabecalho == QLatin1String("CRT") || cabecalho == QLatin1String("ADM");
    const QJsonObject roteiro = temRoteiro ? proximoRoteiro() : QJsonObject();
    if (roteiro.contains("atrasoStatusMs")) QThread::msleep(roteiro.value("atrasoStatusMs").toInt());
    gravar(QDir(pastaResp).filePath("intpos.sts"), texto({{"000-000", cabecalho}, {"001-000", id}}));
    QList<QPair<QString, QString>> r{{"000-000", cabecalho}, {"001-000", id}};
    if (cabecalho == QLatin1String("ATV")) {
        r.append(Par{"009-000", "0"});
    } else if (temRoteiro) {
        const QString acao = roteiro.value("acao").toString("aprovar");
        if (acao == QLatin1String("semResposta")) return;
        if (roteiro.contains("atrasoMs")) QThread::msleep(roteiro.value("atrasoMs").toInt());
        if (acao == QLatin1String("negar")) {
            r.append(Par{"009-000", "5"});
            r.append(Par{"030-000", roteiro.value("mensagem").toString("TRANSACAO NEGADA")});
        } else {
            const QString nsu = roteiro.value("nsu").toString(QStringLiteral("%1").arg(++sequencia + 100000, 6, 10, QChar('0')));
            const QDateTime agora = QDateTime::currentDateTime();
            const QString valorPedido = valor(pedido, "003-000");
            if (!valorPedido.isEmpty()) r.append(Par{"003-000", valorPedido});
            r.append(Par{"009-000", "0"});
            r.append(Par{"010-000", roteiro.value("rede").toString("REDETESTE")});
            r.append(Par{"012-000", nsu});
            r.append(Par{"013-000", "AUT" + nsu.right(3)});
            r.append(Par{"018-000", QString::number(roteiro.value("parcelas").toInt(1))});
            r.append(Par{"022-000", agora.toString("ddMMyyyy")});
            r.append(Par{"023-000", agora.toString("HHmmss")});
            r.append(Par{"027-000", "FIN" + nsu});
            r.append(Par{"030-000", "TRANSACAO APROVADA"});
            r.append(Par{"040-000", "\"" + roteiro.value("bandeira").toString("VISA") + "\""});
            r.append(Par{"719-000", roteiro.value("cnpj").toString("01.027.058/0001-91")});
            const QString titulo = cabecalho == QLatin1String("ADM") ? QStringLiteral("ADMINISTRATIVO")
                                                                     : QStringLiteral("COMPROVANTE DE CRÉDITO");
            const QStringList linhas{titulo, "NSU: " + nsu, "VALOR: " + valorPedido, "\"TRANSACAO AUTORIZADA\""};
            if (roteiro.value("viasSeparadas").toBool()) {
                r.append(Par{"712-000", QString::number(linhas.size())});
                for (int i = 0; i < linhas.size(); ++i)
                    r.append(Par{QStringLiteral("713-%1").arg(i + 1, 3, 10, QChar('0')), "VIA CLIENTE " + linhas[i]});
                r.append(Par{"714-000", QString::number(linhas.size())});
                for (int i = 0; i < linhas.size(); ++i)
                    r.append(Par{QStringLiteral("715-%1").arg(i + 1, 3, 10, QChar('0')), "VIA LOJA " + linhas[i]});
            } else {
                r.append(Par{"028-000", QString::number(linhas.size())});
                for (int i = 0; i < linhas.size(); ++i)
                    r.append(Par{QStringLiteral("029-%1").arg(i + 1, 3, 10, QChar('0')), linhas[i]});
            }
            if (roteiro.value("viaReduzida").toBool()) {
                const QStringList curta{"VIA REDUZIDA NSU: " + nsu, "VALOR: " + valorPedido};
                r.append(Par{"710-000", QString::number(curta.size())});
                for (int i = 0; i < curta.size(); ++i)
                    r.append(Par{QStringLiteral("711-%1").arg(i + 1, 3, 10, QChar('0')), curta[i]});
            }
            pendentes << nsu;
            salvarEstado();
        }
    } else {
        r.append(Par{"009-000", "99"});
        r.append(Par{"030-000", "OPERACAO NAO SUPORTADA"});
    }
    // The answer before this one still unread: it is not written over.
    for (int i = 0; i < 1000 && !procurar(pastaResp, "intpos.001").isEmpty(); ++i) QThread::msleep(20);
    // Written aside first, so the program never reads half an answer.
    const QString aparte = QDir(pastaResp).filePath("intpos.tmp");
    QFile f(aparte);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(texto(r));
    f.close();
    QFile::rename(aparte, QDir(pastaResp).filePath("INTPOS.001"));
}

void verificar()
{
    const QString caminho = procurar(pastaReq, "intpos.001");
    if (caminho.isEmpty()) return;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray conteudo = f.readAll();
    f.close();
    if (!conteudo.contains("999-999")) return;
    // Logged before the file is taken: whoever sees the request gone finds it in the log.
    const QList<QPair<QString, QString>> pedido = ler(conteudo);
    registrar(pedido);
    QFile::remove(caminho);
    // A folder removed meanwhile: the answer is lost, as with the real client.
    if (!QDir(pastaResp).exists()) return;
    responder(pedido);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool sairComStdin = false;
    const QStringList a = app.arguments();
    for (int i = 1; i < a.size(); ++i) {
        if (a[i] == "--req" && i + 1 < a.size()) pastaReq = a[++i];
        else if (a[i] == "--resp" && i + 1 < a.size()) pastaResp = a[++i];
        else if (a[i] == "--controle" && i + 1 < a.size()) pastaControle = a[++i];
        else if (a[i] == "--sair-com-stdin") sairComStdin = true;
        else {
            std::fprintf(stderr, "uso: %s --req DIR --resp DIR [--controle DIR] [--sair-com-stdin]\n", argv[0]);
            return 2;
        }
    }
    if (pastaReq.isEmpty() || pastaResp.isEmpty()) {
        std::fprintf(stderr, "quorvel-peer-tef: informe --req e --resp\n");
        return 2;
    }
    if (pastaControle.isEmpty()) pastaControle = pastaResp;
    QDir().mkpath(pastaReq);
    QDir().mkpath(pastaResp);
    QDir().mkpath(pastaControle);
    salvarEstado();

    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, &verificar);
    relogio.start(20);
    std::unique_ptr<QSocketNotifier> entrada;
    if (sairComStdin) {
        entrada = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(entrada.get(), &QSocketNotifier::activated, [&] {
            char b[256];
            if (::read(STDIN_FILENO, b, sizeof b) <= 0) app.quit();
        });
    }
    std::printf("pronto\n");
    std::fflush(stdout);
    return app.exec();
}
