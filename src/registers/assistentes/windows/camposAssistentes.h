#pragma once
class QObject;
class QValidator;

// The typing rules of the registration wizards' boxes.

// Letters become upper case as they are typed or pasted.
QValidator* validadorMaiusculas(QObject* pai);
