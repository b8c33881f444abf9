/*
 * Turns receivable entries into printable documents through a dialog. carregar reads the entries
 * and the Pix receiver; prepararDocumento works on a copy of those entries, adds a payment code
 * and QR image to each for the Pix booklet, and hands them to the report builder; imprimir shows
 * the result in the preview. The Pix boxes are stored when one is left and again before a Pix
 * booklet is built. The two free functions at the end create the same window on the stack and
 * either print without showing it or run it modally.
 */
#include "finance/documentos/windows/uCarnes.h"

#include "finance/documentos/windows/controlesDocumentos.h"
#include "core/mensagens.h"
#include "core/reports/funcaoRelatorio.h"
#include "core/text/funcaoCNPJCPF.h"
#include "core/windows/relatorios/uVisualizarRelatorio.h"
#include "finance/pagamentos/funcaoPix.h"
#include "finance/pagamentos/windows/imagemPix.h"
#include "platform/pastaPrograma.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Makes one receiver box. textEdited is sent for typing but not for setText, so putting the
// capitals back does not call the handler again, and values that carregar loads are shown as they
// were stored.
QLineEdit* caixaPix(QWidget* pai, const char* nome, int tamanho, bool maiusculas)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(tamanho);
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText moves the cursor to the end, so text already in capitals is left alone.
            if (t != t.toUpper()) e->setText(t.toUpper());
        });
    return e;
}
}

TformCarnes::TformCarnes(QWidget* pai) : TformDialogoBase(QStringLiteral("formCarnes"), pai)
{
    setWindowTitle(QStringLiteral(".:: Lançamentos Financeiros - Documentos ::."));
    cbModelo = new QComboBox(this);
    cbModelo->setObjectName(QStringLiteral("cbModelo"));
    // The position in this list is cast to ModeloDocumento and back, so the names must come in the
    // order of the enum's values.
    cbModelo->addItems(nomesModelosDocumentos());
    // Nothing is chosen at first, and until something is, prepararDocumento returns false without
    // a message.
    cbModelo->setCurrentIndex(-1);
    grupoPix = new QGroupBox(QStringLiteral("Configuração Pix"), this);
    grupoPix->setObjectName(QStringLiteral("grupoPix"));
    chavepix = caixaPix(grupoPix, "chavepix", 100, false);
    edNomeRecebedor = caixaPix(grupoPix, "edNomeRecebedor", 100, true);
    edCidade = caixaPix(grupoPix, "edCidade", 100, true);
    edUF = caixaPix(grupoPix, "edUF", 2, true);
    // Eight digits and the hyphen.
    edCEP = caixaPix(grupoPix, "edCEP", 9, true);
    auto* fp = new QFormLayout(grupoPix);
    fp->addRow(QStringLiteral("Chave Pix"), chavepix);
    fp->addRow(QStringLiteral("Nome do Recebedor"), edNomeRecebedor);
    fp->addRow(QStringLiteral("Cidade"), edCidade);
    fp->addRow(QStringLiteral("UF"), edUF);
    fp->addRow(QStringLiteral("CEP"), edCEP);
    // Shown by mostrarConfiguracaoPix, from the menu or when a Pix booklet lacks valid data.
    grupoPix->hide();
    // Whichever box is left last, the five are stored: the key once its kind is known.
    connect(chavepix, &QLineEdit::editingFinished, this, [this] {
        if (confirmarChavePix()) salvarDadosPix();
    });
    for (QLineEdit* e : {edNomeRecebedor, edCidade, edUF, edCEP})
        connect(e, &QLineEdit::editingFinished, this, [this] { salvarDadosPix(); });

    auto* barra = new QMenuBar(this);
    QMenu* config = barra->addMenu(QStringLiteral("Configurações"));
    config->addAction(QStringLiteral("Dados para Carnê Pix"), this, [this] { mostrarConfiguracaoPix(); });
    config->addAction(QStringLiteral("Alterar Logo..."), this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Alterar Logo"), QString(),
                                                       QStringLiteral("Imagens JPEG (*.jpg *.jpeg)"));
        // An empty name means the file dialog was cancelled.
        if (!f.isEmpty()) alterarLogo(f);
    });

    QVBoxLayout* l = colunaDocumento(this, QStringLiteral("Modelo de Documento: "), cbModelo);
    l->setMenuBar(barra);
    l->addWidget(grupoPix);
    l->addLayout(linhaImprimirFechar(this, btnImprimir, [this] { imprimir(); }));
    atalho(Qt::Key_Escape, [this] { reject(); });
}

void TformCarnes::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored, and must not reload. m_carregado covers a window that documentoLancamentos loaded
    // before showing it.
    if (!e->spontaneous() && !m_carregado) carregar();
}

bool TformCarnes::carregar()
{
    // Set before the read, so the show event does not start a second one after a failure.
    m_carregado = true;
    // Later assignments win: lancamentoid goes before origemid, and origemid before the caller's
    // query. With both ids set, only the single entry is read.
    ConsultaSQL c = m_consulta;
    if (!origemid.isEmpty()) c = consultaDocumentoSerie(origemid);
    if (!lancamentoid.isEmpty()) c = consultaDocumentoLancamento(lancamentoid);
    m_linhas.clear();
    // With no id and no query the list stays empty, and the receiver boxes are still filled below.
    if (!c.texto.isEmpty()) {
        QString erro;
        if (!carregarLinhasDocumento(c, &m_linhas, &erro)) {
            mensagens().erro(QStringLiteral("Erro: ") + erro);
            return false;
        }
    }
    const DadosPixCarne d = carneCarregarDadosPix();
    chavepix->setText(chavePixParaExibir(d.chave));
    edNomeRecebedor->setText(d.nome);
    edCidade->setText(d.cidade);
    edUF->setText(d.uf);
    edCEP->setText(d.cep);
    return true;
}

void TformCarnes::definirModelo(ModeloDocumento m) { cbModelo->setCurrentIndex(static_cast<int>(m)); }

DadosPixCarne TformCarnes::dadosPixDigitados() const
{
    return {chavepix->text(), edNomeRecebedor->text(), edCidade->text(), edUF->text(), edCEP->text()};
}

// An invalid key is refused, a key of a certain kind passes with the box untouched, and digits
// that fit two kinds lead to a question whose answer rewrites the box.
bool TformCarnes::confirmarChavePix()
{
    const ChavePixDigitada c = lerChavePixDigitada(chavepix->text());
    if (c.tipo == TipoChavePix::Invalida) {
        mensagens().avisar(c.mensagem);
        return false;
    }
    if (c.tipo != TipoChavePix::CPFouTelefone) return true;
    // For the digits 11987654321 the phone form is +5511987654321; the question shows it beside
    // the formatted CPF so that the user can compare them.
    const QString telefone = QStringLiteral("+55") + c.chave;
    const QString cpf = formatarCNPJCPF(c.chave);
    // The box then holds the chosen kind's own form, which reads back without asking again.
    const bool ehTelefone = mensagens().confirmar(
        QStringLiteral("A chave Pix ") + c.chave + QStringLiteral(" pode ser um CPF ou um número de celular.\r\r") +
        QStringLiteral("Ela é um telefone (") + telefone + QStringLiteral(")?\r\rResponda Não se ela é o CPF ") + cpf +
        QStringLiteral("."));
    // setText does not send editingFinished, so the caller has to store the new form: the handler
    // in the constructor and prepararDocumento both do so after a true result.
    chavepix->setText(ehTelefone ? telefone : cpf);
    return true;
}

void TformCarnes::salvarDadosPix()
{
    // Settings errors are not the user's to handle here; a key in doubt is asked for when left.
    carneSalvarDadosPix(dadosPixDigitados());
}

void TformCarnes::mostrarConfiguracaoPix()
{
    grupoPix->show();
    // No taller than a small screen holds (the base brings it back into view as it grows).
    limitarATela(this, QSize(width(), 530));
}

// Checks come before any building: entries loaded, a model chosen and, for the Pix booklet,
// complete data and a confirmed key. r is filled by montarDocumento at the end, so its content
// counts only after true.
bool TformCarnes::prepararDocumento(RelatorioPronto* r)
{
    if (!m_carregado && !carregar()) return false;
    if (cbModelo->currentIndex() < 0) return false;
    const auto modelo = static_cast<ModeloDocumento>(cbModelo->currentIndex());
    // A copy, so the Pix fields added below do not stay in m_linhas for a later document of
    // another model.
    QList<QVariantMap> linhas = m_linhas;
    QString erro;
    if (modelo == ModeloDocumento::CarnePix) {
        DadosPixCarne d = dadosPixDigitados();
        // Completeness is tested first, so nobody is asked about the key's kind while other data
        // is still missing.
        if (!d.completo()) {
            mensagens().avisar(QStringLiteral("Configure os dados do seu Pix."));
            mostrarConfiguracaoPix();
            return false;
        }
        if (!confirmarChavePix()) {
            mostrarConfiguracaoPix();
            chavepix->setFocus();
            return false;
        }
        // Read again because confirmarChavePix may have rewritten the key box; the copy taken
        // above would still hold the bare digits.
        d = dadosPixDigitados();
        carneSalvarDadosPix(d);
        // Must run before the loop, which reads pix_codigo from each entry.
        if (!funcaoCarnePix(&linhas, d, &erro)) {
            mensagens().erro(erro);
            return false;
        }
        for (QVariantMap& l : linhas) {
            const MatrizQR qr = codificarQRCode(l.value(QStringLiteral("pix_codigo")).toString(), &erro);
            // One code that cannot be encoded stops the whole booklet, so no coupon is printed
            // without its image.
            if (qr.vazia()) {
                mensagens().erro(erro);
                return false;
            }
            l.insert(QStringLiteral("pix_qrcode"), enderecoImagemQRCode(qr));
        }
    }
    if (!montarDocumento(modelo, linhas, r, &erro)) {
        mensagens().erro(erro);
        return false;
    }
    return true;
}

void TformCarnes::imprimir()
{
    RelatorioPronto r;
    // On false there is nothing to add here: either the user was already told or no model is
    // chosen.
    if (prepararDocumento(&r)) visualizarRelatorio(r, windowTitle(), this);
}

void TformCarnes::alterarLogo(const QString& arquivo)
{
    const QString destino = QDir(pastaPrograma()).filePath(QStringLiteral("logo.jpg"));
    // Copied aside first, so a failed copy leaves the old logo in place.
    const QString novo = destino + QStringLiteral(".novo");
    // QFile::copy does not overwrite, so a leftover from an earlier attempt would make it fail.
    QFile::remove(novo);
    // Each step runs only if the one before succeeded: copy aside, remove the old logo if there is
    // one, rename. The removal is needed because QFile::rename does not replace an existing file.
    if (!QFile::copy(arquivo, novo) || (QFile::exists(destino) && !QFile::remove(destino)) ||
        !QFile::rename(novo, destino)) {
        QFile::remove(novo);
        mensagens().erro(QStringLiteral("Não foi possível copiar a imagem para ") + destino);
        return;
    }
    mensagens().informar(QStringLiteral("Logo alterada com sucesso! Lembre-se o logo será aplicado apenas à documentos que "
                                        "possui um logo padrão, alguns documentos não contém a logo."));
}

namespace {
// The documents window over those entries in that model, printed at once or shown; nothing
// when the entries could not be read (told by carregar).
void documentoLancamentos(QWidget* pai, ModeloDocumento modelo, const QString& lancamentoid, const QString& origemid,
                          const ConsultaSQL& consulta, bool imprimirJa)
{
    TformCarnes c(pai);
    c.lancamentoid = lancamentoid;
    c.origemid = origemid;
    c.definirConsulta(consulta);
    // Loading here, before any show, sets m_carregado, so neither exec nor imprimir reads the
    // entries a second time.
    if (!c.carregar()) return;
    c.definirModelo(modelo);
    if (imprimirJa) c.imprimir();
    else c.exec();
}
}

void imprimirDocumentoDireto(QWidget* pai, ModeloDocumento modelo, const QString& lancamentoid, const QString& origemid,
                             const ConsultaSQL& consulta)
{
    documentoLancamentos(pai, modelo, lancamentoid, origemid, consulta, true);
}

void abrirDocumentoLancamentos(QWidget* pai, ModeloDocumento modelo, const QString& lancamentoid,
                               const QString& origemid, const ConsultaSQL& consulta)
{
    // Carne01 is the one model that passes false for imprimirJa and so opens the window.
    documentoLancamentos(pai, modelo, lancamentoid, origemid, consulta, modelo != ModeloDocumento::Carne01);
}
