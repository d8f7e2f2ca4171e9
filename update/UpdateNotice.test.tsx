// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { createStore } from "../foundation/store";
import { ReleaseNotes } from "./ReleaseNotes";
import { UpdateNotice } from "./UpdateNotice";
import { type UpdaterState, type UpdaterStore, initialUpdaterState } from "./updaterStore";

const MB = 1024 * 1024;

// A store whose state the test sets directly; the operations only record their calls.
function updaterWith(state: Partial<UpdaterState>) {
  const store = createStore<UpdaterState>({
    ...initialUpdaterState,
    ...state,
  });
  const updater = {
    getState: store.getState,
    subscribe: store.subscribe,
    init: vi.fn(() => Promise.resolve()),
    requestInstall: vi.fn(() => Promise.resolve()),
    dismiss: vi.fn(),
    retry: vi.fn(() => Promise.resolve()),
    clearUpdatedToVersion: vi.fn(),
  } satisfies UpdaterStore;
  const showReleaseNotes = vi.fn();
  render(<UpdateNotice updater={updater} showReleaseNotes={showReleaseNotes} />);
  // The notice draws once per frame.
  const set = (changes: Partial<UpdaterState>) =>
    act(async () => {
      store.setState(changes);
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
  return { updater, showReleaseNotes, set };
}

const closeButton = () => screen.getByRole("button", { name: "カードを閉じる" });

afterEach(cleanup);

describe("the progress card", () => {
  it("fills its bar by the announced size and counts in MB", async () => {
    const { updater, set } = updaterWith({ status: "downloading", newVersion: "0.5.0", contentLength: 5 * MB, downloadedLength: MB });
    expect(screen.getByRole("status").textContent).toContain("更新があります (v0.5.0)");
    expect(screen.getByText("ダウンロード中... 1.0 MB / 5.0 MB")).toBeTruthy();
    expect(screen.getByRole("progressbar").style.width).toBe("20%");
    await set({ downloadedLength: 7 * MB });
    expect(screen.getByRole("progressbar").style.width).toBe("100%");
    fireEvent.click(closeButton());
    expect(updater.dismiss).toHaveBeenCalledOnce();
  });

  it("without a size shows only what has arrived, on an empty bar", () => {
    updaterWith({ status: "downloading", newVersion: "0.5.0", downloadedLength: 3 * MB });
    expect(screen.getByText("ダウンロード中... 3.0 MB")).toBeTruthy();
    expect(screen.getByRole("progressbar").style.width).toBe("0%");
  });

  it("after an early press waits instead of offering the button", async () => {
    const { updater, set } = updaterWith({ status: "downloading", newVersion: "0.5.0" });
    fireEvent.click(screen.getByRole("button", { name: "更新して再起動" }));
    expect(updater.requestInstall).toHaveBeenCalledOnce();
    await set({ installOnReady: true });
    expect(screen.queryByRole("button", { name: "更新して再起動" })).toBeNull();
    expect(screen.getByText("ダウンロードが終わり次第、再起動します")).toBeTruthy();
  });

  it.each<[UpdaterState["status"], string, boolean]>([
    ["ready", "アプリを閉じても更新されます", false],
    ["installing", "更新を適用しています...", true],
  ])("when %s says %s", (status, text, disabled) => {
    updaterWith({ status, newVersion: "0.5.0", installOnReady: true });
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "更新して再起動" }).disabled).toBe(disabled);
  });
});

describe("the failure card", () => {
  it("offers a retry and a close, and never shows the error text", () => {
    const { updater } = updaterWith({ status: "error", newVersion: "0.5.0", error: "The signature verification failed" });
    const card = screen.getByRole("status");
    expect(card.textContent).toBe("更新に失敗しましたもう一度お試しください。再試行閉じる");
    fireEvent.click(screen.getByRole("button", { name: "再試行" }));
    fireEvent.click(screen.getByRole("button", { name: "閉じる" }));
    fireEvent.click(closeButton());
    expect(updater.retry).toHaveBeenCalledOnce();
    expect(updater.dismiss).toHaveBeenCalledTimes(2);
  });

  it("says why an installation failed where the host named a cause", () => {
    updaterWith({ status: "error", newVersion: "0.5.0", error: "not authorised", installFailure: "notAuthorised" });
    expect(screen.getByRole("status").textContent).toBe("更新に失敗しましたインストールが許可されませんでした。もう一度お試しください。再試行閉じる");
  });
});

describe("the post-update card", () => {
  it("shows the release notes and is cleared", () => {
    const { updater, showReleaseNotes } = updaterWith({ updatedToVersion: "0.4.0" });
    expect(screen.getByRole("status").textContent).toContain("バージョン 0.4.0 に更新しました");
    fireEvent.click(screen.getByRole("button", { name: "更新内容を見る" }));
    expect(showReleaseNotes).toHaveBeenCalledOnce();
    expect(updater.clearUpdatedToVersion).toHaveBeenCalledOnce();
  });

  it("gives way to the progress card of a newer download and returns once it is closed", async () => {
    const { set } = updaterWith({ updatedToVersion: "0.4.0", status: "downloading", newVersion: "0.5.0" });
    expect(screen.getByRole("status").textContent).toContain("更新があります");
    await set({ dismissed: true });
    expect(screen.getByRole("status").textContent).toContain("バージョン 0.4.0 に更新しました");
    await set({ updatedToVersion: null });
    expect(screen.queryByRole("status")).toBeNull();
  });
});

describe("the release notes", () => {
  it("show this build's version and date, and the note without its front matter", () => {
    const { container } = render(<ReleaseNotes />);
    const heading = container.firstElementChild?.firstElementChild;
    expect(heading?.textContent).toBe("更新内容v0.4.02026年9月23日");
    expect(container.querySelectorAll("h2")).toHaveLength(3);
    expect(container.querySelectorAll("ul > li")).toHaveLength(6);
    expect(container.textContent).not.toContain("version:");
    expect(container.textContent).not.toContain("---");
  });

  it("open links outside the window, without referrer or opener", () => {
    const { container } = render(<ReleaseNotes note={'詳しくは [こちら](https://example.org/a?b=1&c="2") と <https://example.org/b>'} />);
    const links = [...container.querySelectorAll("a")];
    expect(links.map((link) => [link.getAttribute("href"), link.target, link.rel])).toEqual([
      ['https://example.org/a?b=1&c="2"', "_blank", "noopener noreferrer"],
      ["https://example.org/b", "_blank", "noopener noreferrer"],
    ]);
    expect(container.firstElementChild?.firstElementChild?.textContent).toBe("更新内容");
  });
});
