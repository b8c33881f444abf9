#pragma once
#include "core/windows/base/uDialogoBase.h"

class QCheckBox;
class QPlainTextEdit;

// The editor of the custom receipt header and footer of one document type
// (cupom-cabecalho<tipo>.txt and cupom-rodape<tipo>.txt beside the program). An emptied text
// removes its file, so the receipt goes back to its own header or footer.
class TformComerciosCupomPersonalizar : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosCupomPersonalizar(QWidget* pai = nullptr);

    QString comerciotipo = QStringLiteral("0");
    int qtdcolunas = 32;

    QPlainTextEdit* memoCabecalho;
    QPlainTextEdit* memoRodape;
    QCheckBox* checkAjustarColunas;
    QCheckBox* checkCentralizarTexto;

    void salvar();

protected:
    void showEvent(QShowEvent* e) override;
};

// The editor's saving rule for one text: with ajustar every line cut to the width, then with
// centralizar every line trimmed and centred.
QString ajustarTextoPersonalizado(const QString& texto, int colunas, bool ajustar, bool centralizar);
