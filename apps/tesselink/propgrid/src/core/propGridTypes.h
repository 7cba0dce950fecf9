#pragma once

// The kinds and options the property grid's items and trees share.

// The editor a grid item gets for its component.
enum TEditorKind
{
    // No editor: lists, multi-value categories, components that are not properties.
    ctrlNone = 0,
    // Text edited with the spin/slider editor.
    ctrlSpin = 1,
    // Long-string text; method items carry it too (a text field with a button).
    ctrlText = 2,
    ctrlChoice = 3,
    // Combinable enumeration values.
    ctrlMultiChoice = 4,
    ctrlFile = 5,
    ctrlDirectory = 6,
    ctrlBinary = 7,
    // A check box.
    ctrlBool = 8
};

// The display options handed to every property tree and grid item.
enum EDisplayFlags
{
    dfNone = 0x0,
    dfDisplayDebugInfo = 0x1,
    dfDisplayPropertyIndicesAsHex = 0x2,
    dfDisplayInvisibleComponents = 0x4,
    dfPreferDisplayNames = 0x8,
    dfUseSelectorGrouping = 0x10,
    dfDeveloperView = 0x20
};

// How a property's value is meant to be shown (OBJ_GetRepresentation).
enum TPropertyRepresentation
{
    repUndefined = 0,
    repLinear = 1,
    repLogarithmic = 2,
    repBoolean = 3,
    repPureNumber = 4,
    repHexNumber = 5,
    repIPv4Address = 6,
    repMACAddress = 7,
    repFileName = 8,
    repDirectoryName = 9
};
