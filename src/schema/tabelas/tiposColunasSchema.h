#pragma once
#include <QString>

// The type text of a column of the schema's list ("decimal(15,2)", "integer DEFAULT 0"); empty
// for an unknown name. The routines above the schema check the numbers they write with it
// (problemaValorColuna); registrarTamanhoColunasSchema gives core the same lookup (tipoColuna)
// for its record buffers and windows.
QString tipoColunaSchema(const QString& tabela, const QString& coluna);
