#pragma once

// A host in the test's own process: the writer on a temporary file instead
// of standard output, a fresh registry, and a small object class with the
// behaviours the protocol must handle.

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "adapters/nativehost/HostTexts.h"
#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/LibException.h"
#include "adapters/nativehost/MessageLoop.h"
#include "adapters/nativehost/MsgWriter.h"
#include "adapters/nativehost/ObjectRegistry.h"
#include "adapters/nativehost/ScriptableClass.h"

// A failure whose text is empty.
struct SilentFailure : lib_exception {
    const char* what() const noexcept override { return ""; }
};

// Methods: "echo" (result params[0], writes "changed" into params[1] when
// given), "fail" (lib_exception), "failEmpty" (lib_exception without
// text), "failSilent" (a lib_exception whose text is empty), "crash"
// (another exception), "oom", "hostCalls" (params[0] host
// calls), "register" (two class names), "big" (a text of params[0] copies
// of params[1]). Property "prop" when made with properties.
class TestObject : public ScriptableClass<TestObject> {
public:
    explicit TestObject(bool withProperty = false, const char* name = "TestObject") : withProperty_(withProperty) {
        clsName_ = name;
        dispatchMethod(Register, std::string(), nullptr, nullptr);
        if (withProperty) propertyNames_.insert("prop");
    }

    Json::Value prop{"initial"};

protected:
    bool dispatchMethod(Operation op, const std::string& name, Json::Value* params, Json::Value* result) override {
        static const char* const kNames[] = {"echo", "fail", "failEmpty", "failSilent", "crash", "oom", "hostCalls", "register", "big"};
        if (op == Register) {
            for (const char* n : kNames) methodNames_.insert(n);
            return true;
        }
        if (op == Has) return methodNames_.count(name) != 0;
        const std::string& m = currentMethod_;
        if (m == "echo") {
            *result = params->size() > 0 ? (*params)[0] : Json::Value();
            if (params->size() > 1) (*params)[1] = "changed";
        } else if (m == "fail") {
            throw lib_exception("Failed calling method");
        } else if (m == "failEmpty") {
            throw lib_exception();
        } else if (m == "failSilent") {
            throw SilentFailure();
        } else if (m == "crash") {
            throw std::runtime_error("boom");
        } else if (m == "oom") {
            throw std::bad_alloc();
        } else if (m == "hostCalls") {
            for (int i = 0; i < (*params)[0].asInt(); ++i) {
                Json::Value args(Json::arrayValue);
                args.append(i);
                sendHostCall("externalEvent", args);
            }
        } else if (m == "register") {
            addPendingClassName("Sign.A");
            addPendingClassName("Sign.B");
            *result = true;
        } else if (m == "big") {
            std::string text;
            for (int i = 0; i < (*params)[0].asInt(); ++i) text += (*params)[1].asString();
            *result = text;
        } else {
            return false;
        }
        return true;
    }

    bool dispatchProperty(Operation op, const std::string& name, Json::Value* value) override {
        if (!withProperty_ || name != "prop") return false;
        if (op == Has) return true;
        if (op == Get) *value = prop;
        if (op == Set) prop = *value;
        return true;
    }

private:
    bool withProperty_;
};

// A scratch file for the channel, removed when closed. The C runtime's
// tmpfile under Wine makes its file in the drive's root, where parallel test
// programs race for names.
inline std::FILE* openScratchFile() {
#ifdef _WIN32
    wchar_t folder[MAX_PATH];
    wchar_t name[MAX_PATH];
    if (::GetTempPathW(MAX_PATH, folder) == 0 || ::GetTempFileNameW(folder, L"orv", 0, name) == 0) return nullptr;
    return ::_wfopen(name, L"w+bD");
#else
    return std::tmpfile();
#endif
}

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectRegistry::instance().resetForTest();
        AppVersionText.clear();
        UserAgentText.clear();
        OwnerWindowClass = nullptr;
        channel_ = openScratchFile();
        ASSERT_NE(nullptr, channel_);
        MsgWriter::destroy();
        MsgWriter::create(context_, channel_);
    }

    void TearDown() override {
        ObjectRegistry::instance().resetForTest();
        MsgWriter::destroy();
        std::fclose(channel_);
    }

    // Frames written since the last call, as texts. A frame that is cut
    // short, or longer than browsers take, fails the test.
    std::vector<std::string> frames() {
        std::vector<std::string> out;
        std::fflush(channel_);
        std::fseek(channel_, readAt_, SEEK_SET);
        unsigned char prefix[4];
        while (std::fread(prefix, 1, 4, channel_) == 4) {
            const std::size_t n = prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (std::size_t(prefix[3]) << 24);
            // Chrome and Firefox close the port on a larger frame from the
            // host: their number, not the host's own margin below it.
            EXPECT_LE(n, 1048576u) << "frame " << out.size() + 1;
            std::string text(n, '\0');
            if (n != 0 && std::fread(&text[0], 1, n, channel_) != n) {
                ADD_FAILURE() << "frame cut short";
                break;
            }
            out.push_back(text);
            readAt_ += 4 + static_cast<long>(n);
        }
        std::fseek(channel_, 0, SEEK_END);
        return out;
    }

    std::vector<Json::Value> messages() {
        std::vector<Json::Value> out;
        for (const std::string& text : frames()) {
            Json::Value value;
            EXPECT_TRUE(parseJson(text, value)) << text;
            out.push_back(value);
        }
        return out;
    }

    // The page's CallMethod of an object's method (nothing asks for a
    // service); what the host sends back.
    std::vector<Json::Value> callMethod(std::uint32_t clsId, const std::string& method, const std::string& params) {
        handleMessage(R"({"type":2,"cls_id":)" + std::to_string(clsId) + R"(,"method":")" + method +
                          R"(","params":)" + params + "}",
                      [] { return nullptr; });
        return messages();
    }

    static Json::Value json(const std::string& text) {
        Json::Value value;
        EXPECT_TRUE(parseJson(text, value)) << text;
        return value;
    }

    boost::asio::io_context context_;
    std::FILE* channel_ = nullptr;
    long readAt_ = 0;
};
