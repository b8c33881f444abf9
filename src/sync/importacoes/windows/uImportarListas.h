#pragma once
#include "core/windows/base/uDialogoBase.h"

class QButtonGroup;
class QComboBox;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The three windows of the plain list imports: people by name, categories (or category and
// item pairs) and items in one of five layouts. Lists are typed, pasted or loaded from a text
// file in any of the common encodings.

class TformImportarPessoas : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformImportarPessoas(QWidget* pai = nullptr);
    QString tabela = QStringLiteral("pessoas");
    QString campo = QStringLiteral("nome"), campo2 = QStringLiteral("apelido");
    QComboBox* ListaTabelas;
    QPlainTextEdit* MemoLista;
    QPlainTextEdit* MemoResultado;
    QPushButton* btnIniciar;
    void iniciar();
    void carregarArquivo(const QString& caminho);
    void salvarArquivo(const QString& caminho);
};

class TformImportarCategoriaItens : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformImportarCategoriaItens(QWidget* pai = nullptr);
    QPlainTextEdit* MemoLista;
    QButtonGroup* Operacao; // 0 "Cadastrar", 1 "Associar"; none at first
    QButtonGroup* Tipo;     // the category types; the first at first
    QPushButton* btnComecar;
    QPlainTextEdit* logaviso;
    QPlainTextEdit* sucesso;
    void comecar();
};

class TformImportarItens : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformImportarItens(QWidget* pai = nullptr);
    int LISTA_VALIDA = 0;
    QPlainTextEdit* MemoLista;
    QComboBox* TipoItem;
    QComboBox* Categoria;
    QButtonGroup* TipoLista;
    QPushButton* btnValidar;
    QPushButton* btnIniciar;
    QPlainTextEdit* logaviso;
    QPlainTextEdit* sucesso;
    void validar();
    void iniciar();
    void copiarCabecalho();
};
