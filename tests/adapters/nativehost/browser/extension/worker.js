// Plays a page session through the native-messaging port and reports every
// reply to the test's loopback server. config.js (written by the test) names
// the host and the report address.
importScripts("config.js");

const script = [
  { type: 0, version: "8.3.24", userAgent: navigator.userAgent },
  { type: 2, cls_id: 0, method: "loadAddIn", params: ["Sign", "any"], query_id: 1 },
  { type: 2, cls_id: 0, method: "createInstance", params: ["Sign.Kalvorine"], query_id: 2 },
  { type: 2, cls_id: 1, method: "callExt", params: ["Version"], query_id: 3 },
];
const replies = [];
let step = 0;
let reported = false;

function report(extra) {
  if (reported) return;
  reported = true;
  fetch(REPORT_URL, { method: "POST", body: JSON.stringify(Object.assign({ replies }, extra)) });
}

const port = chrome.runtime.connectNative(HOST_NAME);
port.onMessage.addListener((message) => {
  replies.push(message);
  if (message.type === 15) return;  // host calls come before their call's reply
  if (step < script.length) port.postMessage(script[step++]);
  else report({});
});
port.onDisconnect.addListener(() => {
  report({ disconnected: chrome.runtime.lastError ? chrome.runtime.lastError.message : "disconnected" });
});
port.postMessage(script[step++]);
