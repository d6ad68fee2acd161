/*
 * Runs the host's input side: each frame is read, logged with sensitive values withheld when
 * logging is on, parsed, and dispatched by its numeric type. Init records the page's texts and
 * makes a service. Create makes a service for the one known name and hands it the message.
 * Requests go to the registered object named by cls_id, whose failures become Error replies.
 * Release drops an object, and Exit ends the loop.
 */
#include "adapters/nativehost/MessageLoop.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <new>

#include "adapters/nativehost/HostTexts.h"
#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/LibException.h"
#include "adapters/nativehost/LogRedaction.h"
#include "adapters/nativehost/MessageType.h"
#include "adapters/nativehost/MsgWriter.h"
#include "adapters/nativehost/ObjectRegistry.h"
#include "adapters/nativehost/ScriptableClassBase.h"

namespace {

void answerInit(const Json::Value& message, const ServiceFactory& makeService) {
    // Texts are stored before the service is made. The reply is stripped of line ends and sent
    // only when a writer instance exists.
    applyInitTexts(message);
    makeService();
    Json::Value reply(Json::objectValue);
    reply["retVal"] = true;
    reply["type"] = static_cast<int>(MessageType::InitDone);
    std::string text = compactJson(reply);
    ScriptableClassBase::stripLineEnds(text);
    if (const auto writer = MsgWriter::instance()) writer->send(text);
}

void answerCreate(Json::Value& message, const ServiceFactory& makeService) {
    const Json::Value* create = findMember(message, "create");
    if (create == nullptr || !create->isString()) return;
    const char* begin = nullptr;
    const char* end = nullptr;
    create->getString(&begin, &end);
    static const char kService[] = "AddInServiceEx";
    // The length is compared first so memcmp never reads past the page's text; any other name is
    // ignored without a reply.
    if (static_cast<std::size_t>(end - begin) != sizeof kService - 1 ||
        std::memcmp(begin, kService, sizeof kService - 1) != 0)
        return;
    ScriptableClassBase* service = makeService();
    if (service == nullptr) return;
    // Held for the handling: the registry may let it go meanwhile.
    const auto held = ObjectRegistry::instance().find(service->clsId());
    if (held) held->onMessage(message);
}

void routeRequest(Json::Value& message, std::int32_t type, std::uint32_t id) {
    // An unknown id is ignored without a reply.
    const boost::shared_ptr<ScriptableClassBase> object = ObjectRegistry::instance().find(id);
    if (!object) return;
    try {
        object->onMessage(message);
    } catch (const lib_exception& e) {
        // The error carries the request's type; other exceptions reach the catch in handleMessage.
        object->sendError(type, e.what());
    } catch (const Json::Exception&) {
        // A member the JSON library could not read as the request needs.
        object->sendError(type, invalid_args().what());
    }
}

}  // namespace

LoopStep handleMessage(const std::string& text, const ServiceFactory& makeService) {
    Json::Value message;
    if (!parseJson(text, message) || !message.isObject()) return LoopStep::Continue;
    const Json::Value* typeMember = findMember(message, "type");
    std::int32_t type = 0;
    // Example: a type of 2.9 reads as 2, while "2" as a string or true is not numeric, and the
    // message is ignored.
    if (typeMember == nullptr || !typeMember->isNumeric() || !readInt32(*typeMember, type))
        return LoopStep::Continue;
    std::uint32_t id = 0;
    if (const Json::Value* clsId = findMember(message, "cls_id")) {
        // An absent or null cls_id means 0; a present one that is not a 32-bit unsigned number
        // drops the message.
        if (!clsId->isNull() && !readUInt32(*clsId, id)) return LoopStep::Continue;
    }
    try {
        switch (static_cast<MessageType>(type)) {
        case MessageType::Init:
            answerInit(message, makeService);
            break;
        case MessageType::CallMethod:
        case MessageType::SetProperty:
        case MessageType::GetProperty:
            routeRequest(message, type, id);
            break;
        case MessageType::Create:
            answerCreate(message, makeService);
            break;
        case MessageType::Release:
            // Release sends no reply.
            ObjectRegistry::instance().erase(id);
            break;
        case MessageType::Exit:
            return LoopStep::Exit;
        default:
            break;
        }
    } catch (const std::exception& e) {
        // Nothing a page sends may end the host; the message is dropped.
        MsgWriter::logLine(std::string("message dropped: ") + e.what());
    }
    return LoopStep::Continue;
}

void runMessageLoop(ByteSource& input, const ServiceFactory& makeService) {
    std::string text;
    for (;;) {
        // The same string is reused for every frame; readFrame clears it first.
        const FrameStatus status = readFrame(input, text);
        if (status == FrameStatus::Ended) {
            MsgWriter::logLine("stdin closed");
            return;
        }
        if (status == FrameStatus::Unreadable) {
            MsgWriter::logLine("bad allocation");
            // The unreadable frame was skipped whole, so the next read starts at the next frame.
            continue;
        }
        // Logging precedes handling, so a frame is logged even if it is then ignored.
        if (const auto writer = MsgWriter::instance(); writer && writer->logIsOn())
            writer->log(withheldLogText(text));
        if (handleMessage(text, makeService) == LoopStep::Exit) return;
    }
}
