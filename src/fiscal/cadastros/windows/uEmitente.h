#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "fiscal/cadastros/funcaoEmitente.h"
#include "fiscal/emissor/configEmissor.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The issuer register: emitente.ini (who the invoices name, numbering, environment) and the
// emitter's own settings (certificate, CSC, printers, margins, logos).
class TformEmitente : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformEmitente(QWidget* pai = nullptr);

    QTabWidget* abas;
    QWidget *abaDados, *abaResponsavel, *abaConfiguracoes, *abaAvancado;
    // The fields by the key they hold ("CNPJCPF", "xNome", ... "infRespTec/CNPJ", "autXML01").
    QLineEdit* campo(const QString& nome) const { return m_campos.value(nome); }
    QLineEdit* edProximaNFCe;
    QComboBox *cbAmbiente, *cbCRT, *cbTipoEmissao;
    QCheckBox *ckSincrono, *ckMostrarPreview;
    QLineEdit *edArquivoPFX, *edSenha, *edIdCSC, *edCSC, *edLargura, *edLogoNFCe, *edLogoNFe;
    QComboBox *cbImpressoraNFCe, *cbImpressoraNFe;
    QSpinBox *nfceInferior, *nfceSuperior, *nfceDireita, *nfceEsquerda;
    QSpinBox *nfeInferior, *nfeSuperior, *nfeDireita, *nfeEsquerda;
    QPushButton *btnSalvar, *btnCancelar, *btnConfigurarEmissor;

    // "Salvar [F4]": the checks, emitente.ini, then the emitter's settings; closes the window
    // when fechar. False when a check stopped it.
    bool salvar(bool fechar = true);
    // "Configurações do Emitente".
    void configurarEmissor();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The window's pages and the rules between their fields.
    QWidget* montarAbaDados();
    QWidget* montarAbaResponsavel();
    QWidget* montarAbaConfiguracoes();
    QGroupBox* montarGrupoNFCe(QWidget* pai);
    QGroupBox* montarGrupoNFe(QWidget* pai);
    QHBoxLayout* linhaLogo(QWidget* pai, const QString& nome, QLineEdit*& logo);
    QWidget* montarAbaAvancado();
    void ligarRegrasDosCampos();

    QLineEdit* novoCampo(QWidget* pai, const QString& nome, int tamanho = 0, bool maiusculas = true);
    void carregar();
    void carregarEmissor();
    DadosEmitente dadosDaTela() const;
    ConfigEmissor configDaTela() const;
    void mostrarProblema(const ProblemaEmitente& p);
    bool salvarEmissor();
    void saiuCNPJ(QLineEdit* e, const QString& mensagem);
    void atualizarMunicipio(bool comUF);
    void escolherCertificado();
    void escolherLogo(QLineEdit* destino);

    QHash<QString, QLineEdit*> m_campos;
    QString m_pfxCarregado, m_senhaCarregada;
};
