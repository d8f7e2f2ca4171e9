// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { SYNC_ERROR_TEXTS } from "../syncErrors";
import type { SyncConflict, SyncStatus } from "../syncHost";
import { createSyncStore } from "../syncStore";
import { fakeSyncHost } from "../testing/fakeSyncHost";
import { SyncIndicator } from "./SyncIndicator";
import { SyncSection } from "./SyncSection";

async function setUp(options: Parameters<typeof fakeSyncHost>[0] = {}) {
  const fake = fakeSyncHost(options);
  const onRowsChanged = vi.fn();
  const store = createSyncStore({ host: fake.host, onRowsChanged });
  const openSection = vi.fn();
  await act(async () => {
    await store.init();
    render(
      <>
        <SyncIndicator sync={store} openSection={openSection} />
        <SyncSection sync={store} />
      </>,
    );
  });
  return { fake, store, onRowsChanged, openSection };
}

const type = (label: string, value: string) => {
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
};
const submit = async () => {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: "接続" }));
    await Promise.resolve();
  });
};

const connected: Partial<SyncStatus> = {
  connected: true,
  kind: "webdav",
  location: "https://dav.example/nubo",
  user: "mai",
  lastSyncedAt: "2026-12-18T00:05:00.000Z",
};

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("the sync section's form", () => {
  it("connects to a server with the address, account, password and the passphrase typed twice", async () => {
    const { fake } = await setUp();
    type("サーバーのアドレス", " https://dav.example/nubo ");
    type("アカウント", "mai");
    type("パスワード", "pw");
    type("パスフレーズ", "長い合言葉");
    type("パスフレーズ（確認）", "長い合言葉");
    await submit();
    expect(fake.connects).toEqual([
      { kind: "webdav", location: "https://dav.example/nubo", user: "mai", password: "pw", passphrase: "長い合言葉" },
    ]);
    expect(screen.getByText("まだ同期していません")).toBeDefined();
  });

  it("connects to a folder the chooser picked, without an account", async () => {
    const { fake } = await setUp({ folder: "/home/mai/Sync/nubo" });
    fireEvent.click(screen.getByRole("radio", { name: "フォルダー" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "フォルダーを選ぶ" }));
      await Promise.resolve();
    });
    expect(screen.getByTestId("sync-folder").textContent).toBe("/home/mai/Sync/nubo");
    expect(screen.queryByLabelText("パスワード")).toBeNull();
    type("パスフレーズ", "合言葉");
    type("パスフレーズ（確認）", "合言葉");
    await submit();
    expect(fake.connects).toEqual([{ kind: "folder", location: "/home/mai/Sync/nubo", passphrase: "合言葉" }]);
  });

  it.each([
    ["an address that is not https", "http://dav.example", "x", "x", "https:// で始まるアドレスを入力してください。"],
    ["no passphrase", "https://dav.example", "", "", "パスフレーズを入力してください。"],
    ["passphrases that differ", "https://dav.example", "合言葉", "合言葉2", "パスフレーズが一致しません。"],
  ])("asks nothing of the host with %s", async (_case, address, passphrase, again, message) => {
    const { fake } = await setUp();
    type("サーバーのアドレス", address);
    type("パスフレーズ", passphrase);
    type("パスフレーズ（確認）", again);
    await submit();
    expect(screen.getByRole("alert").textContent).toBe(message);
    expect(fake.connects).toEqual([]);
  });

  // A place with no sync yet is a question, not a failure (below).
  const refusals = Object.entries(SYNC_ERROR_TEXTS).filter(([reason]) => reason !== "noAccount");
  it.each(refusals)("says in Japanese why connecting failed: %s", async (reason, text) => {
    const { fake } = await setUp();
    type("サーバーのアドレス", "https://dav.example");
    type("パスフレーズ", "合言葉");
    type("パスフレーズ（確認）", "合言葉");
    fake.failNext(reason);
    await submit();
    expect(screen.getByRole("alert").textContent).toBe(text);
    // What was typed stays for another try.
    expect(screen.getByLabelText<HTMLInputElement>("サーバーのアドレス").value).toBe("https://dav.example");
  });

  it("asks before starting a new sync at a place that holds none, and starts it only when told to", async () => {
    const { fake } = await setUp({ folder: "/home/mai/Sync/nubo" });
    fireEvent.click(screen.getByRole("radio", { name: "フォルダー" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "フォルダーを選ぶ" }));
      await Promise.resolve();
    });
    type("パスフレーズ", "合言葉");
    type("パスフレーズ（確認）", "合言葉");
    const request = { kind: "folder", location: "/home/mai/Sync/nubo", passphrase: "合言葉" };

    fake.failNext("noAccount");
    await submit();
    const question = screen.getByRole("alertdialog", { name: "新しい同期の確認" });
    expect(question.textContent).toContain("ここにはまだ同期がありません。新しく始めますか？");
    expect(screen.queryByRole("alert")).toBeNull();
    // From the keyboard: the answer that goes on has the focus.
    expect(document.activeElement).toBe(within(question).getByRole("button", { name: "新しく始める" }));
    fireEvent.click(within(question).getByRole("button", { name: "やめる" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(fake.connects).toEqual([request]);

    fake.failNext("noAccount");
    await submit();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "新しく始める" }));
      await Promise.resolve();
    });
    expect(fake.connects).toEqual([request, request, { ...request, create: true }]);
    expect(screen.getByText("まだ同期していません")).toBeDefined();
  });

  it("takes the question away once the form changes: it was about the place as sent", async () => {
    const { fake } = await setUp();
    type("サーバーのアドレス", "https://dav.example/nubbo");
    type("パスフレーズ", "合言葉");
    type("パスフレーズ（確認）", "合言葉");
    fake.failNext("noAccount");
    await submit();
    expect(screen.getByRole("alertdialog", { name: "新しい同期の確認" })).toBeDefined();
    type("サーバーのアドレス", "https://dav.example/nubo");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(fake.connects.map((request) => request.create)).toEqual([undefined]);
  });

  it("falls back to a general sentence for a cause it does not know, never the host's own words", async () => {
    const { fake } = await setUp();
    type("サーバーのアドレス", "https://dav.example");
    type("パスフレーズ", "合言葉");
    type("パスフレーズ（確認）", "合言葉");
    fake.failNext("somethingNew");
    await submit();
    expect(screen.getByRole("alert").textContent).toBe("同期できませんでした。");
  });
});

const conflicts: SyncConflict[] = [
  {
    id: "c2",
    taskId: "t2",
    runId: null,
    title: "企画書",
    field: "exists",
    lostValue: "1",
    keptValue: "0",
    at: "2026-12-18T00:30:00.000Z",
  },
  {
    id: "c1",
    taskId: "t1",
    runId: null,
    title: "買い物",
    field: "title",
    lostValue: "牛乳を買う",
    keptValue: "買い物",
    at: "2026-12-17T23:00:00.000Z",
  },
];

describe("the sync section once connected", () => {
  it("shows the place, the account and the last sync, and syncs now", async () => {
    const { store } = await setUp({ status: connected });
    const section = screen.getByTestId("sync-section");
    expect(section.textContent).toContain("https://dav.example/nubo");
    expect(section.textContent).toContain("mai");
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "今すぐ同期" }));
      await Promise.resolve();
    });
    expect(store.getState().status.lastSyncedAt).toBe("2026-12-18T01:00:00.000Z");
    expect(screen.getByTestId("sync-last").textContent).toMatch(/^12月18日 \d+:00$/);
  });

  it("shows a failed background pass in the section and as a mark that opens the section", async () => {
    const { fake, openSection } = await setUp({ status: connected });
    expect(screen.queryByText("同期中")).toBeNull();
    act(() => {
      fake.report({ state: "syncing" });
    });
    expect(screen.getByRole("status").textContent).toBe("同期中");
    act(() => {
      fake.report({ state: "error", error: { reason: "serverFull", text: "507" } });
    });
    expect(screen.getByRole("alert").textContent).toBe(SYNC_ERROR_TEXTS.serverFull);
    fireEvent.click(screen.getByRole("button", { name: "同期エラー" }));
    expect(openSection).toHaveBeenCalledTimes(1);
    act(() => {
      fake.report({ state: "idle", error: null });
    });
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.queryByRole("button", { name: "同期エラー" })).toBeNull();
  });

  it("disconnects only after the confirmation", async () => {
    const { store } = await setUp({ status: connected });
    fireEvent.click(screen.getByRole("button", { name: "接続を解除" }));
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "やめる" }));
    expect(store.getState().status.connected).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "接続を解除" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "解除する" }));
      await Promise.resolve();
    });
    expect(store.getState().status.connected).toBe(false);
    expect(screen.getByRole("form", { name: "同期の設定" })).toBeDefined();
  });

  it("lists the conflicts newest first and restores the one chosen", async () => {
    const { fake, onRowsChanged } = await setUp({ status: { ...connected, conflicts: 2 }, conflicts });
    const items = await screen.findAllByRole("listitem");
    expect(items.map((item) => item.getAttribute("data-conflict"))).toEqual(["c2", "c1"]);
    expect(items[1]?.textContent).toContain("タイトル: 牛乳を買う → 買い物");
    expect(items[0]?.textContent).toContain("タスクの有無: あり → 削除");
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "買い物のタイトルを元に戻す" }));
      await Promise.resolve();
    });
    expect(fake.restored).toEqual(["c1"]);
    expect(onRowsChanged).toHaveBeenCalledWith({ taskIds: ["t1"], runIds: [] });
    expect(screen.getAllByRole("listitem").map((item) => item.getAttribute("data-conflict"))).toEqual(["c2"]);
  });

  it("says so when there is nothing to review", async () => {
    await setUp({ status: connected });
    expect(await screen.findByText("競合はありません")).toBeDefined();
  });
});
