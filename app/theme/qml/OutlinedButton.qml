import QtQuick
import QtQuick.Controls

// A secondary action: paper with an ink outline.
Button {
    outlined: true
}
