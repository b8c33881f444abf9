/*
 * Reads the bytes of an NF-e into a NotaCompraXML in one forward pass and then decides whether the
 * result may be used. lerArquivoNotaCompraXML loads the file and hands its bytes to
 * lerNotaCompraXML, which empties the note and runs a LeitorNota over it. The reader keeps the
 * path of open element names; abrirElemento, folha and guardar decide from the last names of that
 * path what to open, read or store. The last entry of itens is the product line being filled, so a
 * line has to be appended before its values arrive. conferir comes last, once the whole document
 * has been read, and the first problem found ends the reading with one message.
 */
#include "sync/importacoes/funcaoNotaCompraXML.h"

#include "fiscal/documento/funcaoChaveNFe.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>

namespace {
const QString kNamespaceAssinatura = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");

// A caller that passes a null erro loses just the text; the failure itself travels in the return
// value of the routine that called this.
void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

// Amounts in the file use a point and no thousands separator, whatever the workstation says.
bool lerNumero(const QString& texto, double* valor)
{
    bool ok = false;
    const double v = QString(texto).trimmed().toDouble(&ok);
    // On failure *valor keeps what it held, so a field that could not be read is not turned into
    // zero here.
    if (!ok) return false;
    *valor = v;
    return true;
}

// What a protocol's situation means, in the authority's words; its own text for another one.
QString motivoSituacao(const QString& cStat, const QString& xMotivo)
{
    // Looked up before xMotivo, so these three situations read the same whatever text the file
    // carries for them.
    static const QHash<QString, QString> denegadas{
        {"110", QStringLiteral("Uso Denegado")},
        {"301", QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente")},
        {"302", QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário")},
    };
    const QString nome = denegadas.value(cStat);
    if (!nome.isEmpty()) return nome;
    // The result goes between parentheses in the message of conferir; the general phrase keeps
    // them from being empty when the file has no xMotivo.
    return xMotivo.isEmpty() ? QStringLiteral("não é uma autorização de uso") : xMotivo;
}

// Serves a single document: the items gathered and m_emTotais live on between calls, and ler
// clears neither. A new document needs a new reader over an emptied note, as lerNotaCompraXML
// provides.
class LeitorNota
{
public:
    explicit LeitorNota(NotaCompraXML* nota)
        : m_nota(nota)
    {
    }

    // caminho holds the local names from the root to the current element. A name pushed at a start
    // tag is popped at its end tag, or right after the text is read for a leaf. That balance is
    // what makes the parent tests of the other methods true, so a new branch that consumes an end
    // tag must keep it.
    bool ler(const QByteArray& conteudo, QString* erro)
    {
        QXmlStreamReader x(conteudo);
        QStringList caminho;
        bool viuNFe = false;
        while (!x.atEnd()) {
            const QXmlStreamReader::TokenType t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                // The signature has its own namespace and would be refused by the test below.
                // skipCurrentElement also consumes the end tag, so nothing is pushed to or popped
                // from caminho for it.
                if (x.namespaceUri() == kNamespaceAssinatura) {
                    x.skipCurrentElement();
                    continue;
                }
                // The test covers elements at any depth outside the signature, not just the root:
                // one foreign element further down refuses the whole file.
                if (x.namespaceUri() != kNamespaceNFe) {
                    definirErro(erro, QStringLiteral("O arquivo XML não é uma NF-e do leiaute nacional: o elemento <%1> "
                                                     "não está no espaço de nomes %2.")
                                          .arg(x.qualifiedName().toString(), kNamespaceNFe));
                    return false;
                }
                const QString nome = x.name().toString();
                // An empty path means this is the root. Both the nfeProc envelope and a bare NFe
                // are let through; a bare NFe in which no nProt is found is refused later, in
                // conferir.
                if (caminho.isEmpty() && nome != QLatin1String("nfeProc") && nome != QLatin1String("NFe")) {
                    definirErro(erro, QStringLiteral("O arquivo XML não contém uma NF-e (elemento raiz <%1>).").arg(nome));
                    return false;
                }
                caminho << nome;
                // Has to run before the text is read: the attributes are there only while the
                // reader stands on the start tag, and a det must have its entry in itens before
                // the values of its prod are stored.
                if (!abrirElemento(x, caminho, erro)) return false;
                if (nome == QLatin1String("infNFe")) viuNFe = true;
                if (folha(caminho)) {
                    // A child element inside a leaf becomes a reader error instead of being merged
                    // into the text. The break leads to the error test after the loop, which
                    // reports line and column.
                    const QString texto = x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                    if (x.hasError()) break;
                    if (!guardar(caminho, texto, erro)) return false;
                    // readElementText has already moved past the content to the end tag, so the
                    // EndElement branch will not see this element and its name is removed here.
                    caminho.removeLast();
                }
            } else if (t == QXmlStreamReader::EndElement) {
                if (!caminho.isEmpty()) caminho.removeLast();
            }
        }
        // atEnd() is true after an error as well as at the end, so a broken or truncated document
        // also leaves the loop normally and is told apart only here.
        if (x.hasError()) {
            definirErro(erro, QStringLiteral("O arquivo XML está danificado (linha %1, coluna %2): %3")
                                  .arg(x.lineNumber())
                                  .arg(x.columnNumber())
                                  .arg(x.errorString()));
            return false;
        }
        if (!viuNFe) {
            definirErro(erro, QStringLiteral("O arquivo XML não contém uma NF-e válida."));
            return false;
        }
        return conferir(erro);
    }

private:
    // The element's attributes and the start of a product line.
    bool abrirElemento(QXmlStreamReader& x, const QStringList& caminho, QString* erro)
    {
        const QString& nome = caminho.last();
        // The Id is taken from an infNFe directly under NFe. Without that attribute id stays empty
        // and conferir refuses the note for the length of its key.
        if (nome == QLatin1String("infNFe") && dentroDe(caminho, "NFe")) {
            m_nota->id = x.attributes().value(QLatin1String("Id")).toString().trimmed();
        } else if (nome == QLatin1String("det") && pai(caminho) == QLatin1String("infNFe")) {
            // Tested before appending: with 989 lines held the 990th is still accepted, and the
            // 991st ends the reading.
            if (m_nota->itens.size() >= kMaximoItensNFe) {
                definirErro(erro, QStringLiteral("A NF-e tem mais de %1 itens, o máximo que o leiaute permite.")
                                      .arg(kMaximoItensNFe));
                return false;
            }
            ProdutoNota p;
            bool ok = false;
            p.nItem = x.attributes().value(QLatin1String("nItem")).toInt(&ok);
            // A missing or non-numeric nItem is replaced by the line's position: with 4 lines
            // held, the new one becomes 5. The number also appears in the messages of numero.
            if (!ok) p.nItem = static_cast<int>(m_nota->itens.size()) + 1;
            m_nota->itens.append(p);
        }
        return true;
    }

    // The root has no parent and gives a null string, which matches none of the names compared
    // with it.
    static QString pai(const QStringList& caminho)
    {
        return caminho.size() >= 2 ? caminho.at(caminho.size() - 2) : QString();
    }
    static bool dentroDe(const QStringList& caminho, const char* nome)
    {
        return caminho.size() >= 2 && caminho.at(caminho.size() - 2) == QLatin1String(nome);
    }
    // The elements whose text is read, by their parent: every other one is walked into.
    static bool folha(const QStringList& caminho)
    {
        // Keyed by parent because the same name occurs in several places: vFrete is a line's
        // freight under prod and the note's under ICMSTot. A name added here also needs a
        // destination in guardar or guardarTotal; their tables answer an unknown name with a null
        // member pointer, which must not be applied.
        static const QHash<QString, QStringList> folhas{
            {"ide", {"nNF", "serie", "dhEmi"}},
            {"emit", {"CNPJ", "CPF", "xNome", "xFant", "IE"}},
            {"dest", {"CNPJ", "CPF", "xNome", "IE"}},
            {"enderEmit", {"xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "xPais", "fone"}},
            {"enderDest", {"xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "xPais", "fone"}},
            {"prod", {"cProd", "cEAN", "xProd", "NCM", "CEST", "CFOP", "uCom", "qCom", "vUnCom", "vProd", "vDesc", "vFrete",
                      "vSeg", "vOutro"}},
            {"ICMSTot", {"vBC", "vICMS", "vICMSDeson", "vBCST", "vST", "vFCPST", "vProd", "vFrete", "vSeg", "vDesc",
                         "vIPI", "vPIS", "vCOFINS", "vOutro", "vNF"}},
            {"IPITrib", {"vIPI"}},
            {"infAdic", {"infCpl"}},
            {"infProt", {"nProt", "cStat", "xMotivo"}},
        };
        const QString p = pai(caminho);
        // ICMS00, ICMS10, ... ICMSSN900: the line's ICMS group, whichever it is.
        if (caminho.size() >= 3 && caminho.at(caminho.size() - 3) == QLatin1String("ICMS") &&
            (caminho.last() == QLatin1String("vICMSST") || caminho.last() == QLatin1String("vFCPST")))
            return true;
        // A parent outside the table makes the element a container: its children are visited but
        // its own text is not stored.
        const auto i = folhas.constFind(p);
        return i != folhas.cend() && i->contains(caminho.last());
    }

    // Reads one amount into destino. "12,50" in the vProd of item 3 is refused with: O valor
    // "12,50" de <vProd> do item 3 não é um número.
    bool numero(const QString& texto, const QString& campo, double* destino, QString* erro)
    {
        // An empty element counts as not given and succeeds, leaving destino at the value it had,
        // which is 0 in a new note.
        if (texto.trimmed().isEmpty()) return true;
        if (lerNumero(texto, destino)) return true;
        // The totals come when itens is already filled, so without m_emTotais a bad total would be
        // blamed on the last product line.
        const QString onde = m_nota->itens.isEmpty() || m_emTotais
                                 ? QString()
                                 : QStringLiteral(" do item %1").arg(m_nota->itens.last().nItem);
        definirErro(erro, QStringLiteral("O valor \"%1\" de <%2>%3 não é um número.").arg(texto, campo, onde));
        return false;
    }

    // Expects a path that folha accepted. That is why the final else of a branch can stand for the
    // one name left, such as dhEmi under ide or IE under emit.
    bool guardar(const QStringList& caminho, const QString& textoBruto, QString* erro)
    {
        const QString texto = textoBruto.trimmed();
        const QString& nome = caminho.last();
        const QString p = pai(caminho);
        // Set again for each leaf, before numero can be reached, so it describes the value being
        // stored and not an earlier one.
        m_emTotais = p == QLatin1String("ICMSTot");
        if (p == QLatin1String("ide")) {
            if (nome == QLatin1String("nNF")) m_nota->nNF = texto;
            else if (nome == QLatin1String("serie")) m_nota->serie = texto;
            else m_nota->dhEmi = texto;
        } else if (p == QLatin1String("emit") || p == QLatin1String("dest")) {
            // CNPJ and CPF share one field, and the two participants share this code; xFant is
            // read for emit alone, as folha does not list it under dest.
            ParticipanteNota& q = p == QLatin1String("emit") ? m_nota->emitente : m_nota->destinatario;
            if (nome == QLatin1String("CNPJ") || nome == QLatin1String("CPF")) q.cnpjCpf = texto;
            else if (nome == QLatin1String("xNome")) q.xNome = texto;
            else if (nome == QLatin1String("xFant")) q.xFant = texto;
            else q.IE = texto;
        } else if (p == QLatin1String("enderEmit") || p == QLatin1String("enderDest")) {
            EnderecoNota& e = p == QLatin1String("enderEmit") ? m_nota->emitente.endereco : m_nota->destinatario.endereco;
            static const QHash<QString, QString EnderecoNota::*> campos{
                {"xLgr", &EnderecoNota::xLgr}, {"nro", &EnderecoNota::nro},     {"xCpl", &EnderecoNota::xCpl},
                {"xBairro", &EnderecoNota::xBairro}, {"cMun", &EnderecoNota::cMun}, {"xMun", &EnderecoNota::xMun},
                {"UF", &EnderecoNota::UF},     {"CEP", &EnderecoNota::CEP},     {"cPais", &EnderecoNota::cPais},
                {"xPais", &EnderecoNota::xPais}, {"fone", &EnderecoNota::fone}};
            e.*campos.value(nome) = texto;
        } else if (p == QLatin1String("prod")) {
            // Values under a prod that no det entry precedes are dropped, since last() on an empty
            // list is not allowed.
            if (m_nota->itens.isEmpty()) return true;
            ProdutoNota& i = m_nota->itens.last();
            static const QHash<QString, QString ProdutoNota::*> textos{
                {"cProd", &ProdutoNota::cProd}, {"cEAN", &ProdutoNota::cEAN}, {"xProd", &ProdutoNota::xProd},
                {"NCM", &ProdutoNota::NCM},     {"CEST", &ProdutoNota::CEST}, {"CFOP", &ProdutoNota::CFOP},
                {"uCom", &ProdutoNota::uCom}};
            static const QHash<QString, double ProdutoNota::*> numeros{{"qCom", &ProdutoNota::qCom},
                                                                      {"vUnCom", &ProdutoNota::vUnCom},
                                                                      {"vProd", &ProdutoNota::vProd},
                                                                      {"vDesc", &ProdutoNota::vDesc},
                                                                      {"vFrete", &ProdutoNota::vFrete},
                                                                      {"vSeg", &ProdutoNota::vSeg},
                                                                      {"vOutro", &ProdutoNota::vOutro}};
            // *t is the member pointer found in the table and i.* applies it to the current line.
            // Product texts keep the blanks around them, unlike the fields stored from texto;
            // names not in textos are amounts.
            if (const auto t = textos.constFind(nome); t != textos.cend()) i.**t = textoBruto;
            else if (!numero(texto, nome, &(i.*numeros.value(nome)), erro)) return false;
        } else if (p == QLatin1String("IPITrib") || caminho.size() >= 3) {
            if (p == QLatin1String("ICMSTot")) return guardarTotal(nome, texto, erro);
            if (p == QLatin1String("infAdic")) {
                m_nota->infCpl = textoBruto;
                return true;
            }
            if (p == QLatin1String("infProt")) {
                (nome == QLatin1String("nProt")   ? m_nota->nProt
                 : nome == QLatin1String("cStat") ? m_nota->cStat
                                                  : m_nota->xMotivo) = texto;
                return true;
            }
            // What is left here is the IPI of a line and the two amounts of its ICMS group, and
            // all three belong to the last line opened.
            if (m_nota->itens.isEmpty()) return true;
            ProdutoNota& i = m_nota->itens.last();
            double v = 0;
            if (!numero(texto, nome, &v, erro)) return false;
            if (p == QLatin1String("IPITrib")) i.vIPI = v;
            else if (nome == QLatin1String("vICMSST")) i.vICMSST = v;
            else i.vFCPST = v;
        }
        return true;
    }

    // Kept apart from the line amounts because vProd, vFrete, vIPI and others have the same names
    // in both places; an empty total stays 0.
    bool guardarTotal(const QString& nome, const QString& texto, QString* erro)
    {
        static const QHash<QString, double TotaisNota::*> campos{
            {"vBC", &TotaisNota::vBC},       {"vICMS", &TotaisNota::vICMS},   {"vICMSDeson", &TotaisNota::vICMSDeson},
            {"vBCST", &TotaisNota::vBCST},   {"vST", &TotaisNota::vST},       {"vFCPST", &TotaisNota::vFCPST},
            {"vProd", &TotaisNota::vProd},   {"vFrete", &TotaisNota::vFrete}, {"vSeg", &TotaisNota::vSeg},
            {"vDesc", &TotaisNota::vDesc},   {"vIPI", &TotaisNota::vIPI},     {"vPIS", &TotaisNota::vPIS},
            {"vCOFINS", &TotaisNota::vCOFINS}, {"vOutro", &TotaisNota::vOutro}, {"vNF", &TotaisNota::vNF}};
        return numero(texto, nome, &(m_nota->totais.*campos.value(nome)), erro);
    }

    // The checks run in a fixed order: key, protocol, situation, items. A file with several
    // problems reports the first. They wait for the end of the document because in nfeProc the
    // protocol follows the note.
    bool conferir(QString* erro)
    {
        // The Id is "NFe" and the key, whose issuer part may hold letters (alphanumeric CNPJ).
        const QString chave = m_nota->id.startsWith(QLatin1String("NFe")) ? m_nota->id.mid(3) : m_nota->id;
        // An Id of 47 characters leaves 44 once "NFe" is taken off. The length is tested before
        // the check digit, so the validation below receives a key of full size.
        if (chave.size() != 44) {
            definirErro(erro, QStringLiteral("A NF-e não traz uma chave de acesso de 44 caracteres (Id \"%1\").").arg(m_nota->id));
            return false;
        }
        if (!funcaoValidarDVChaveNFe(chave)) {
            definirErro(erro, QStringLiteral("A chave de acesso da NF-e (%1) é inválida: o dígito verificador não confere. "
                                             "Peça ao fornecedor o XML da nota autorizada.")
                                  .arg(chave));
            return false;
        }
        // Stored only after both key checks passed; until then the note has its raw id and an
        // empty chave.
        m_nota->chave = chave;
        if (m_nota->nProt.isEmpty()) {
            definirErro(erro, QStringLiteral("O arquivo XML não traz o protocolo de autorização da NF-e (protNFe). "
                                             "Importe o XML da nota autorizada, que o fornecedor envia depois da "
                                             "autorização."));
            return false;
        }
        // A denied document (110, 301, 302) carries a protocol too: only an authorisation
        // (100, or 150 when late) lets its goods into stock and costs.
        if (m_nota->cStat != QLatin1String("100") && m_nota->cStat != QLatin1String("150")) {
            // A cStat of 302 ends the message's first sentence with "302 (Uso Denegado:
            // Irregularidade fiscal do destinatário)"; a protocol without cStat shows "vazia" in
            // its place.
            definirErro(erro, QStringLiteral("A NF-e %1 não foi autorizada pela SEFAZ: o seu protocolo traz a situação %2 (%3). "
                                             "Só uma NF-e autorizada pode ser importada.")
                                  .arg(chave, m_nota->cStat.isEmpty() ? QStringLiteral("vazia") : m_nota->cStat,
                                       motivoSituacao(m_nota->cStat, m_nota->xMotivo)));
            return false;
        }
        if (m_nota->itens.isEmpty()) {
            definirErro(erro, QStringLiteral("A NF-e não tem nenhum item."));
            return false;
        }
        return true;
    }

    // Borrowed from the caller, who must keep it alive while the reader is in use.
    NotaCompraXML* m_nota;
    bool m_emTotais = false;
};
}

bool lerNotaCompraXML(const QByteArray& conteudo, NotaCompraXML* nota, QString* erro)
{
    *nota = NotaCompraXML{};
    // The reader appends to itens and tests fields for being empty, so it depends on the reset
    // just above: without it, lines and a protocol from an earlier reading would count for this
    // one.
    LeitorNota leitor(nota);
    return leitor.ler(conteudo, erro);
}

bool lerArquivoNotaCompraXML(const QString& caminho, NotaCompraXML* nota, QString* erro)
{
    QFile f(caminho);
    // If the file does not open, nota is not touched; it is emptied only once lerNotaCompraXML is
    // called.
    if (!f.open(QIODevice::ReadOnly)) {
        definirErro(erro, QStringLiteral("Não foi possível abrir o arquivo XML %1: %2").arg(caminho, f.errorString()));
        return false;
    }
    return lerNotaCompraXML(f.readAll(), nota, erro);
}
