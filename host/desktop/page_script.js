// Placed into the top frame of every page before the UI's own code runs. It is the only
// holder of this run's bridge token, so a frame that did not get this script cannot call
// the host. It gives the page the standard notification interface and the rule that sends
// external links to the user's default programs.
(() => {
  "use strict";
  const handler = window.webkit.messageHandlers.nubo;
  const token = "__BRIDGE_TOKEN__";
  const listeners = new Map();

  // A failed request: the message is the host's error text as it stands, `code` says what
  // kind of failure it is, a SQLite failure carries SQLite's extended result code, and a
  // service may name its own finer reason. It stays
  // a plain Error by name, so that a failure logged to the console reads as it always has.
  const bridgeError = (message, code, sqliteCode, reason) => {
    const error = new Error(message);
    error.code = code;
    if (sqliteCode !== undefined) error.sqliteCode = sqliteCode;
    if (reason !== undefined) error.reason = reason;
    return error;
  };

  // Requests and answers cross as JSON text. JSON.stringify writes every string the page can
  // hold (a lone surrogate as an escape the host reads as U+FFFD), and JSON.parse keeps the
  // member order of the host's objects, which the web view would not keep for an object.
  const call = (service, operation, args) => {
    let text;
    try {
      text = JSON.stringify(args ?? {});
    } catch (error) {
      return Promise.reject(bridgeError(`request not sent: ${error.message}`, "malformedRequest"));
    }
    return handler.postMessage({ token, service, operation, args: text }).then((answer) => {
      const reply = JSON.parse(answer);
      if (!reply.ok) throw bridgeError(reply.error, reply.code, reply.sqliteCode, reply.reason);
      return reply.value;
    });
  };

  const host = Object.freeze({
    invoke: call,
    listen(channel, listener) {
      let set = listeners.get(channel);
      if (!set) listeners.set(channel, (set = new Set()));
      set.add(listener);
      return () => set.delete(listener);
    },
    deliver(channel, payloadText) {
      const payload = JSON.parse(payloadText);
      for (const listener of listeners.get(channel) ?? []) listener(payload);
    },
  });
  Object.defineProperty(window, "__nuboHost", { value: host });

  let permission = "default";

  function Notification(title, options) {
    const request = Object.freeze(Object.assign({}, options, { title }));
    call("notifications", "notify", { options: request }).catch(() => {});
  }
  Object.defineProperty(Notification, "permission", {
    enumerable: true,
    get: () => permission,
    set: () => {
      throw new Error("Readonly property");
    },
  });
  Notification.requestPermission = () =>
    call("notifications", "requestPermission").then((answer) => {
      permission = answer === "prompt" || answer === "prompt-with-rationale" ? "default" : answer;
      return answer;
    });
  Object.defineProperty(window, "Notification", { value: Notification, writable: true, configurable: true });
  // Permission is never asked for on the page's behalf: until the UI requests it, it reads
  // "denied" unless it already was granted.
  permission = permission === "granted" ? "granted" : "denied";

  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((element) => element.tagName === "A");
    if (!anchor || !anchor.href) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    event.preventDefault();
    call("opener", "openUrl", { url: url.href }).catch(() => {});
  });
})();
