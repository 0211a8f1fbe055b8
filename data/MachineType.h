#pragma once

#include <QString>

// Instrument models. The codes are what the instrument reports to "QT" and what
// every setting stores; 17 is 0x11, not 2.
namespace MachineType {

inline constexpr int Lux = 1;
inline constexpr int Orb = 17;

struct Model {
    int code;
    const char* qtReply;     // reply to "QT"
    const char* displayName; // shown in views and messages
    const char* listEntry;   // 16 characters, offered in the model-select list
};

inline constexpr Model kModels[] = {
    {Lux, "AT0", "KESTRIX LUX", "KESTRIX-LUX     "},
    {Orb, "AT1", "KESTRIX ORB", "KESTRIX-ORB     "},
};

inline constexpr const char* kUnknownName = "KESTRIX ???";

inline const Model* Find(int code)
{
    for (const Model& model : kModels) {
        if (model.code == code)
            return &model;
    }
    return nullptr;
}

inline QString DisplayName(int code)
{
    const Model* model = Find(code);
    return QString::fromLatin1(model ? model->displayName : kUnknownName);
}

} // namespace MachineType
