#include "finance/pagamentos/funcaoPix.h"

#include "core/data/funcaoConfiguracoes.h"
#include "core/text/funcaoCNPJCPF.h"
#include "core/text/formato/funcaoMoeda.h"

#include <QRegularExpression>
#include <QSet>

#include <qrencode.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMaximoCampo = 99;
constexpr int kMaximoNome = 25;
constexpr int kMaximoCidade = 15;
constexpr int kMaximoTxid = 25;
constexpr int kMaximoValor = 13;
const QString kGuiPix = QStringLiteral("br.gov.bcb.pix");

void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// One EMV field: id, length in two digits, value (already ASCII and at most 99 long).
QString campo(const char* id, const QString& valor)
{
    return QString::fromLatin1(id) + QStringLiteral("%1").arg(valor.size(), 2, 10, QLatin1Char('0')) + valor;
}

QString soDigitos(const QString& t)
{
    QString r;
    for (const QChar c : t)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
    return r;
}

// The amount in the field's form: a point and two decimals, rounded once to the cent.
QString textoValor(double valor) { return QString::number(arredondarDinheiro(valor), 'f', 2); }
}

QString mensagemPixSemChave()
{
    return QStringLiteral("PIX sem QR Code: a Chave Pix da empresa não foi informada. Informe-a em Contas a Receber -> "
                          "Documentos -> Imprimir Carnês -> \"para o Lançamento Selecionado...\" -> Configurações -> "
                          "\"Dados para Carnê Pix\".");
}

RecebedorPix recebedorPixDaEmpresa()
{
    const QString empresa = QStringLiteral("*");
    return {lerConfiguracao(QStringLiteral("formCarneschavepix"), empresa, QString()),
            lerConfiguracao(QStringLiteral("formCarnesNome"), empresa, QString()),
            lerConfiguracao(QStringLiteral("formCarnesCidade"), empresa, QString()),
            lerConfiguracao(QStringLiteral("formCarnesCEP"), empresa, QString())};
}

namespace {
// The country's area codes (DDD), as the national numbering plan lists them.
bool dddExiste(int ddd)
{
    static const QSet<int> codigos = {11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 24, 27, 28, 31, 32, 33,
                                      34, 35, 37, 38, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 53, 54, 55,
                                      61, 62, 63, 64, 65, 66, 67, 68, 69, 71, 73, 74, 75, 77, 79, 81, 82,
                                      83, 84, 85, 86, 87, 88, 89, 91, 92, 93, 94, 95, 96, 97, 98, 99};
    return codigos.contains(ddd);
}

// An area code that exists, then a mobile number: nine digits from a 9. A mistyped CPF whose
// first two digits are no area code is never taken for a phone no bank would find.
bool celularPlausivel(const QString& digitos)
{
    return digitos.size() == 11 && dddExiste(QStringView(digitos).left(2).toInt()) && digitos[2] == u'9';
}

ChavePixDigitada invalida(const QString& t, const QString& motivo)
{
    return {TipoChavePix::Invalida, t, QStringLiteral("A chave Pix \"") + t + QStringLiteral("\" não é válida: ") + motivo};
}

// A phone of a Brazilian area code and number, with or without the country code.
ChavePixDigitada telefone(const QString& t, const QString& digitos)
{
    if (digitos.size() == 10 || digitos.size() == 11) return {TipoChavePix::Telefone, QStringLiteral("+55") + digitos, {}};
    if ((digitos.size() == 12 || digitos.size() == 13) && digitos.startsWith(QLatin1String("55")))
        return {TipoChavePix::Telefone, QLatin1Char('+') + digitos, {}};
    return invalida(t, QStringLiteral("um telefone tem o DDD e o número (10 ou 11 dígitos), com ou sem o +55."));
}

ChavePixDigitada documento(const QString& t, const QString& digitos)
{
    if (digitos.size() == 11)
        return validarCPF(digitos) ? ChavePixDigitada{TipoChavePix::CPF, digitos, {}}
                                   : invalida(t, QStringLiteral("os dígitos verificadores do CPF não conferem."));
    if (digitos.size() == 14)
        return validarCNPJ(digitos) ? ChavePixDigitada{TipoChavePix::CNPJ, digitos, {}}
                                    : invalida(t, QStringLiteral("os dígitos verificadores do CNPJ não conferem."));
    return invalida(t, QStringLiteral("um CPF tem 11 dígitos e um CNPJ 14."));
}
}

ChavePixDigitada lerChavePixDigitada(const QString& chave)
{
    const QString t = chave.trimmed();
    if (t.isEmpty()) return {TipoChavePix::Vazia, {}, {}};
    if (t.contains(QLatin1Char('@'))) return {TipoChavePix::Email, t.toLower(), {}};
    static const QRegularExpression aleatoria(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    if (aleatoria.match(t).hasMatch()) return {TipoChavePix::Aleatoria, t.toLower(), {}};
    // An alphanumeric CNPJ, bare or masked (12.ABC.345/01DE-35): its 14 characters, letters
    // in capitals, as a numeric CNPJ is its digits. Masked and wrong, it is a CNPJ mistyped.
    static const QRegularExpression cnpjAlfanumerico(QStringLiteral("^[0-9A-Za-z]{2}\\.?[0-9A-Za-z]{3}\\.?[0-9A-Za-z]{3}/?"
                                                                    "[0-9A-Za-z]{4}-?[0-9]{2}$"));
    if (cnpjAlfanumerico.match(t).hasMatch() && std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetter(); })) {
        const QString caracteres = caracteresDocumento(t);
        if (validarCNPJ(caracteres)) return {TipoChavePix::CNPJ, caracteres, {}};
        if (t.contains(QLatin1Char('.')) || t.contains(QLatin1Char('/')))
            return invalida(t, QStringLiteral("os dígitos verificadores do CNPJ não conferem."));
    }
    // Digits with the usual mask characters only: a document or a phone.
    static const QRegularExpression mascarado(QStringLiteral("^\\+?[0-9 .()/-]+$"));
    if (!mascarado.match(t).hasMatch()) return {TipoChavePix::Outra, t, {}};
    const QString digitos = soDigitos(t);
    // The marks say which one was meant: a phone's country code, brackets or blanks, a
    // document's points or slash, whatever the digits would pass for.
    if (t.startsWith(QLatin1Char('+'))) return {TipoChavePix::Telefone, QLatin1Char('+') + digitos, {}};
    if (t.contains(QLatin1Char('(')) || t.contains(QLatin1Char(')')) ||
        t.contains(QLatin1Char(' ')))
        return telefone(t, digitos);
    if (t.contains(QLatin1Char('.')) || t.contains(QLatin1Char('/'))) return documento(t, digitos);
    if (digitos.size() == 11) {
        const bool cpf = validarCPF(digitos);
        const bool celular = celularPlausivel(digitos);
        if (cpf && celular) return {TipoChavePix::CPFouTelefone, digitos, {}};
        if (celular) return telefone(t, digitos);
        return documento(t, digitos);
    }
    if (digitos.size() == 14) return documento(t, digitos);
    return telefone(t, digitos);
}

QString normalizarChavePix(const QString& chave)
{
    const ChavePixDigitada c = lerChavePixDigitada(chave);
    // Eleven bare digits are stored for a CPF only: a phone is stored with its "+55".
    return c.tipo == TipoChavePix::Invalida || c.tipo == TipoChavePix::Outra ? chave.trimmed() : c.chave;
}

QString chavePixParaExibir(const QString& guardada)
{
    const ChavePixDigitada c = lerChavePixDigitada(guardada);
    if (c.tipo == TipoChavePix::CPF || c.tipo == TipoChavePix::CNPJ || c.tipo == TipoChavePix::CPFouTelefone)
        return formatarCNPJCPF(c.chave);
    return guardada.trimmed();
}

QString textoCampoPix(const QString& texto, int maximo)
{
    // Compatibility decomposition turns "São" into "Sa" + tilde + "o" and "º" into "o": the
    // marks go, the letters stay.
    QString r;
    for (const QChar c : texto.simplified().normalized(QString::NormalizationForm_KD))
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E) r += c;
    return r.simplified().left(maximo).trimmed();
}

quint16 crc16Pix(const QByteArray& dados)
{
    quint16 crc = 0xFFFF;
    for (const char b : dados) {
        crc ^= static_cast<quint16>(static_cast<quint8>(b)) << 8;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return crc;
}

QString payloadPix(const RecebedorPix& recebedor, const CobrancaPix& cobranca, QString* erro)
{
    const QString chave = normalizarChavePix(recebedor.chave);
    if (chave.isEmpty()) {
        definirErro(erro, QStringLiteral("A chave PIX não está configurada."));
        return {};
    }
    // A code for a key no bank knows would be printed and never paid.
    if (const ChavePixDigitada lida = lerChavePixDigitada(recebedor.chave); lida.tipo == TipoChavePix::Invalida) {
        definirErro(erro, lida.mensagem);
        return {};
    }
    // The key must be plain text and leave room for the account's identifier.
    const int espacoChave = kMaximoCampo - campo("00", kGuiPix).size() - 4;
    bool chaveLegivel = true;
    for (const QChar c : chave) chaveLegivel = chaveLegivel && c.unicode() >= 0x20 && c.unicode() <= 0x7E;
    if (!chaveLegivel || chave.size() > espacoChave) {
        definirErro(erro, QStringLiteral("A chave PIX configurada não é válida: ") + recebedor.chave.trimmed());
        return {};
    }
    const QString nome = textoCampoPix(recebedor.nome, kMaximoNome);
    const QString cidade = textoCampoPix(recebedor.cidade, kMaximoCidade);
    if (nome.isEmpty() || cidade.isEmpty()) {
        definirErro(erro, QStringLiteral("Informe o nome e a cidade do recebedor do PIX nas configurações."));
        return {};
    }
    if (!std::isfinite(cobranca.valor) || cobranca.valor < 0 || textoValor(cobranca.valor).size() > kMaximoValor) {
        definirErro(erro, QStringLiteral("Valor inválido para o PIX."));
        return {};
    }

    QString conta = campo("00", kGuiPix) + campo("01", chave);
    const int espacoInfo = kMaximoCampo - conta.size() - 4;
    const QString info = textoCampoPix(cobranca.infoAdicional, espacoInfo);
    if (espacoInfo > 0 && !info.isEmpty()) conta += campo("02", info);

    QString txid;
    for (const QChar c : cobranca.txid.normalized(QString::NormalizationForm_KD))
        if (c.isLetterOrNumber() && c.unicode() < 0x80) txid += c;
    txid = txid.left(kMaximoTxid);
    if (txid.isEmpty()) txid = QStringLiteral("***");

    QString texto = campo("00", QStringLiteral("01")) + campo("26", conta) + campo("52", QStringLiteral("0000")) +
                    campo("53", QStringLiteral("986"));
    if (!dinheiroZero(cobranca.valor)) texto += campo("54", textoValor(cobranca.valor));
    texto += campo("58", QStringLiteral("BR")) + campo("59", nome) + campo("60", cidade);
    const QString cep = soDigitos(recebedor.cep);
    if (cep.size() == 8) texto += campo("61", cep);
    texto += campo("62", campo("05", txid));
    texto += QStringLiteral("6304");
    return texto + QStringLiteral("%1").arg(crc16Pix(texto.toLatin1()), 4, 16, QLatin1Char('0')).toUpper();
}

QString payloadPix(const QString& chave, const QString& nome, const QString& cidade, double valor, const QString& txid,
                   QString* erro)
{
    return payloadPix(RecebedorPix{chave, nome, cidade, QString()}, CobrancaPix{valor, txid, QString()}, erro);
}

MatrizQR codificarQRCode(const QString& texto, QString* erro)
{
    MatrizQR m;
    if (texto.isEmpty()) {
        definirErro(erro, QStringLiteral("Nada para codificar no QR Code."));
        return m;
    }
    const QByteArray dados = texto.toUtf8();
    QRcode* qr = QRcode_encodeData(static_cast<int>(dados.size()), reinterpret_cast<const unsigned char*>(dados.constData()),
                                   0, QR_ECLEVEL_M);
    if (!qr) {
        definirErro(erro, QStringLiteral("Não foi possível gerar o QR Code."));
        return m;
    }
    m.lado = qr->width;
    m.modulos.resize(m.lado * m.lado);
    for (int i = 0; i < m.lado * m.lado; ++i) m.modulos[i] = (qr->data[i] & 1) != 0;
    QRcode_free(qr);
    return m;
}
