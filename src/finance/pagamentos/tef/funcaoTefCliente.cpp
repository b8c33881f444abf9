#include "finance/pagamentos/tef/funcaoTefCliente.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>


namespace {
const QString kArquivoTroca = QStringLiteral("intpos.001");
const QString kArquivoTemporario = QStringLiteral("intpos.tmp");
const QString kArquivoStatus = QStringLiteral("intpos.sts");

// The client's files are Windows-1252; Latin-1 covers the letters of its messages and
// receipts, and every byte reads back as some character.
QString decodificar(const QByteArray& b) { return QString::fromLatin1(b); }
QByteArray codificar(const QString& s) { return s.toLatin1(); }

// The file of that name in the folder, whatever letter case the client wrote it in.
QString procurar(const QString& pasta, const QString& nome)
{
    const QDir d(pasta);
    for (const QString& n : d.entryList(QDir::Files | QDir::Hidden))
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return d.filePath(n);
    return {};
}

void removerArquivo(const QString& pasta, const QString& nome)
{
    for (QString c = procurar(pasta, nome); !c.isEmpty(); c = procurar(pasta, nome))
        if (!QFile::remove(c)) return;
}
}

void CamposTEF::definir(const QString& tag, const QString& valor)
{
    for (auto& [t, v] : m_campos)
        if (t == tag) {
            v = valor;
            return;
        }
    m_campos.append({tag, valor});
}

QString CamposTEF::valor(const QString& tag) const
{
    for (const auto& [t, v] : m_campos)
        if (t == tag) return v;
    return {};
}

bool CamposTEF::contem(const QString& tag) const
{
    for (const auto& c : m_campos)
        if (c.first == tag) return true;
    return false;
}

QByteArray CamposTEF::texto() const
{
    QByteArray r;
    for (const auto& [t, v] : m_campos) {
        if (t == QLatin1String("999-999")) continue;
        // A value never spans lines: the client reads one field per line.
        QString limpo = v;
        limpo.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        r += codificar(t) + " = " + codificar(limpo) + "\r\n";
    }
    r += "999-999 = 0\r\n";
    return r;
}

CamposTEF CamposTEF::ler(const QByteArray& conteudo)
{
    static const QRegularExpression linha(QStringLiteral("^\\s*(\\d{3}-\\d{3})\\s*=\\s?(.*)$"));
    CamposTEF r;
    for (const QString& l : decodificar(conteudo).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QRegularExpressionMatch m = linha.match(l);
        if (!m.hasMatch()) continue;
        QString v = m.captured(2);
        while (v.endsWith(QLatin1Char(' '))) v.chop(1);
        r.m_campos.append({m.captured(1), v});
    }
    return r;
}

bool CamposTEF::aprovada() const { return contem(QStringLiteral("009-000")) && valor(QStringLiteral("009-000")).trimmed() == QLatin1String("0"); }

int CamposTEF::parcelas() const
{
    bool ok = false;
    const int n = valor(QStringLiteral("018-000")).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 1;
}

double CamposTEF::valorTotal() const { return valor(QStringLiteral("003-000")).trimmed().toLongLong() / 100.0; }

QDateTime CamposTEF::dataHoraTransacao() const
{
    const QDate d = QDate::fromString(valor(QStringLiteral("022-000")).trimmed(), QStringLiteral("ddMMyyyy"));
    const QTime t = QTime::fromString(valor(QStringLiteral("023-000")).trimmed(), QStringLiteral("HHmmss"));
    if (!d.isValid()) return {};
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
}

bool CamposTEF::temViaReduzida() const
{
    for (const auto& c : m_campos)
        if (c.first.startsWith(QLatin1String("711-")) && !c.first.endsWith(QLatin1String("-000"))) return true;
    return false;
}

QStringList CamposTEF::comprovante(int via, bool reduzida) const
{
    const QString prefixo = via != 1 ? QStringLiteral("715-")
                            : reduzida && temViaReduzida() ? QStringLiteral("711-")
                                                           : QStringLiteral("713-");
    QStringList proprio, completo;
    for (const auto& [t, v] : m_campos) {
        if (t.endsWith(QLatin1String("-000"))) continue; // the count, not a line
        QString texto = v.trimmed();
        if (texto.size() >= 2 && texto.startsWith(QLatin1Char('"')) && texto.endsWith(QLatin1Char('"')))
            texto = texto.mid(1, texto.size() - 2);
        if (t.startsWith(prefixo)) proprio << texto;
        else if (t.startsWith(QLatin1String("029-"))) completo << texto;
    }
    return proprio.isEmpty() ? completo : proprio;
}

QString funcaoTEFRetornarValorTag(const QString& conteudo, const QString& tag)
{
    for (const QString& bruta : conteudo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString l = bruta.trimmed();
        if (l.left(tag.size()).compare(tag, Qt::CaseInsensitive) != 0 || !l.contains(QLatin1Char('='))) continue;
        QString v = l.mid(l.indexOf(QLatin1Char('=')) + 1).trimmed();
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
        return v.trimmed();
    }
    return {};
}

ClienteTEF::ClienteTEF(const QString& pastaRequisicao, const QString& pastaResposta)
    : m_requisicao(pastaRequisicao)
    , m_resposta(pastaResposta)
{
}

QString ClienteTEF::novaIdentificacao()
{
    // Unique across runs, processes and stations: the client refuses an identification used
    // before, and two programs that pay within the same second (two stations, or the program
    // and its restart) must not send the same one. Ten digits drawn from the system's entropy,
    // the first never 0 (the client reads the field as a number).
    return QString::number(1000000000LL + qint64(QRandomGenerator::system()->bounded(quint64(9000000000ULL))));
}

void ClienteTEF::enviar(const CamposTEF& requisicao, const std::function<void()>& aoEntregar)
{
    if (!QDir(m_requisicao).exists())
        throw ErroTEF(QStringLiteral("A pasta de requisições do TEF não existe: ") + m_requisicao);
    if (!QDir(m_resposta).exists())
        throw ErroTEF(QStringLiteral("A pasta de respostas do TEF não existe: ") + m_resposta);
    // Answers left over from an earlier request would be taken for this one's; one that is
    // still to be stored is stored first, and when it cannot be, it stays and this request
    // waits for it to be.
    recolherAlheia(QString());
    const QString sobra = procurar(m_resposta, kArquivoTroca);
    if (!sobra.isEmpty() && respostaAguardada) {
        QFile f(sobra);
        const QByteArray conteudo = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const QString id = CamposTEF::ler(conteudo).identificacao();
        if (!id.isEmpty() && respostaAguardada(id))
            throw ErroTEF(QStringLiteral("Há uma resposta do TEF de um pagamento anterior ainda não registrada; "
                                         "tente novamente."));
    }
    removerArquivo(m_resposta, kArquivoStatus);
    removerArquivo(m_resposta, kArquivoTroca);
    if (!procurar(m_requisicao, kArquivoTroca).isEmpty())
        throw ErroTEF(QStringLiteral("O gerenciador TEF ainda não leu a requisição anterior."));
    const QString temporario = QDir(m_requisicao).filePath(kArquivoTemporario);
    QFile f(temporario);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(requisicao.texto()) < 0 || !f.flush()) {
        f.close();
        QFile::remove(temporario);
        throw ErroTEF(QStringLiteral("Não foi possível gravar a requisição do TEF em ") + m_requisicao);
    }
    f.close();
    // Whole aside, not handed over yet: from the rename on the client may take it at any time.
    if (aoEntregar) aoEntregar();
    if (!QFile::rename(temporario, QDir(m_requisicao).filePath(kArquivoTroca))) {
        QFile::remove(temporario);
        throw ErroTEF(QStringLiteral("Não foi possível gravar a requisição do TEF em ") + m_requisicao);
    }
}

std::optional<CamposTEF> ClienteTEF::respostaGuardada(const QString& identificacao) const
{
    const QString caminho = procurar(m_resposta, kArquivoTroca);
    if (caminho.isEmpty() || identificacao.isEmpty()) return std::nullopt;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray conteudo = f.readAll();
    if (!conteudo.contains("999-999")) return std::nullopt;
    const CamposTEF campos = CamposTEF::ler(conteudo);
    if (campos.identificacao() != identificacao) return std::nullopt;
    return campos;
}

void ClienteTEF::removerResposta(const QString& identificacao)
{
    if (!respostaGuardada(identificacao)) return;
    removerArquivo(m_resposta, kArquivoTroca);
}

bool ClienteTEF::recolherAlheia(const QString& identificacao)
{
    const QString caminho = procurar(m_resposta, kArquivoTroca);
    if (caminho.isEmpty() || !respostaAguardada) return false;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray conteudo = f.readAll();
    f.close();
    if (!conteudo.contains("999-999")) return false;
    const CamposTEF campos = CamposTEF::ler(conteudo);
    const QString outra = campos.identificacao();
    if (outra.isEmpty() || outra == identificacao || !respostaAguardada(outra)) return false;
    // The answer of a request whose record still waits for it (the client acknowledged it late,
    // or answered while the program was away): it is that payment's money, read into its record
    // and never taken for a leftover.
    if (recolherRespostaAguardada) recolherRespostaAguardada(*this, campos);
    return true;
}

bool ClienteTEF::aguardar(const QString& nome, const QString& identificacao, int prazoMs, CamposTEF* lido,
                          bool manter, const std::function<void()>& antesDeRemover)
{
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < prazoMs) {
        const bool alheia = recolherAlheia(identificacao);
        const QString caminho = procurar(m_resposta, nome);
        if (!caminho.isEmpty()) {
            QFile f(caminho);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray conteudo = f.readAll();
                f.close();
                const CamposTEF campos = CamposTEF::ler(conteudo);
                // Only a whole file counts: the client may still be writing it.
                if (conteudo.contains("999-999")) {
                    if (campos.identificacao() == identificacao) {
                        if (antesDeRemover) antesDeRemover();
                        if (!manter) QFile::remove(caminho);
                        if (lido) *lido = campos;
                        return true;
                    }
                    // Another request's, left behind; an awaited answer stays until it is stored.
                    if (!(alheia && nome.compare(kArquivoTroca, Qt::CaseInsensitive) == 0)) QFile::remove(caminho);
                }
            }
        }
        if (desistir && desistir()) return false;
        if (aoAguardar) aoAguardar();
        QThread::msleep(30);
    }
    return false;
}

bool ClienteTEF::requisicaoComCliente(const QString& identificacao) const
{
    if (identificacao.isEmpty()) return false;
    const auto tem = [&](const QString& pasta, const QString& nome) {
        const QString caminho = procurar(pasta, nome);
        if (caminho.isEmpty()) return false;
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) && CamposTEF::ler(f.readAll()).identificacao() == identificacao;
    };
    return tem(m_requisicao, kArquivoTroca) || tem(m_resposta, kArquivoStatus);
}

CamposTEF ClienteTEF::requisitar(CamposTEF requisicao, bool manterResposta, const std::function<void()>& aoReceber,
                                 const std::function<void()>& aoEntregar)
{
    if (requisicao.identificacao().isEmpty()) requisicao.definir(QStringLiteral("001-000"), novaIdentificacao());
    const QString id = requisicao.identificacao();
    enviar(requisicao, aoEntregar);
    // What follows the acknowledgement (the record that the client holds the request) is done
    // while the acknowledgement is still in the folder: a stop in between leaves one of the two.
    if (!aguardar(kArquivoStatus, id, esperaStatusMs, nullptr, false, aoReceber)) {
        const QString pendente = procurar(m_requisicao, kArquivoTroca);
        QFile f(pendente);
        const bool naPasta = !pendente.isEmpty() && f.open(QIODevice::ReadOnly) && CamposTEF::ler(f.readAll()).identificacao() == id;
        f.close();
        if (!naPasta) {
            // Taken by the client, which did not acknowledge it in time: it may still answer.
            if (aoReceber) aoReceber();
            throw ErroTEF(QStringLiteral("O gerenciador TEF recebeu a requisição ") + requisicao.cabecalho() +
                              QStringLiteral(" e não a confirmou a tempo; a resposta será conferida no próximo pagamento."),
                          true);
        }
        removerArquivo(m_requisicao, kArquivoTroca);
        throw ErroTEF(QStringLiteral("O gerenciador TEF não está ativo (sem resposta à requisição ") + requisicao.cabecalho() +
                      QStringLiteral(")."));
    }
    CamposTEF resposta;
    if (!aguardar(kArquivoTroca, id, esperaRespostaMs, &resposta, manterResposta)) {
        if (desistir && desistir())
            throw ErroTEF(QStringLiteral("A espera pela resposta do TEF foi interrompida. A requisição ") + requisicao.cabecalho() +
                              QStringLiteral(" continua com o gerenciador: se ela for aprovada, o pagamento será conferido "
                                             "e lançado ou desfeito."),
                          true);
        throw ErroTEF(QStringLiteral("O gerenciador TEF não respondeu à requisição ") + requisicao.cabecalho() + QLatin1Char('.'),
                      true);
    }
    return resposta;
}

bool ClienteTEF::requisicaoNaoEntregue(const QString& identificacao)
{
    const QString caminho = procurar(m_requisicao, kArquivoTemporario);
    if (caminho.isEmpty() || identificacao.isEmpty()) return false;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly) || CamposTEF::ler(f.readAll()).identificacao() != identificacao) return false;
    f.close();
    QFile::remove(caminho);
    return true;
}

void ClienteTEF::notificar(CamposTEF requisicao)
{
    if (requisicao.identificacao().isEmpty()) requisicao.definir(QStringLiteral("001-000"), novaIdentificacao());
    enviar(requisicao);
    if (!aguardar(kArquivoStatus, requisicao.identificacao(), esperaStatusMs, nullptr)) {
        removerArquivo(m_requisicao, kArquivoTroca);
        throw ErroTEF(QStringLiteral("O gerenciador TEF não está ativo (sem resposta à requisição ") + requisicao.cabecalho() +
                      QStringLiteral(")."));
    }
}

void ClienteTEF::verificarAtivo()
{
    CamposTEF atv;
    atv.definir(QStringLiteral("000-000"), QStringLiteral("ATV"));
    notificar(atv);
}
