#pragma once
#include "core/windows/base/uDialogoBase.h"

class CampoPesquisa;

// ".:: Informe a Função ::.": what a membership points at (function, person, property, room).
// The caller sets the fields, shows it modally and, when it was confirmed (Accepted), reads
// them back; a cancelled dialog changes nothing. A member of an administrative group needs
// a function.
class TformGruposFuncao : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformGruposFuncao(QWidget* pai = nullptr);

    QString pessoaid;
    QString imovelid;
    QString localid;
    QString funcaoid;
    int tipo = 0; // the group's kind

    CampoPesquisa* edFuncao;
    CampoPesquisa* edPessoa;
    CampoPesquisa* edImovel;
    CampoPesquisa* edComodo;

    // "Confirmar [F4]".
    void confirmar();

protected:
    void showEvent(QShowEvent* e) override;
};
