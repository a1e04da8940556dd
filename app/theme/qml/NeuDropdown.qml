import QtQuick
import QtQuick.Controls

// A drop-down field in the outlined style of the text fields.
ComboBox {
}
