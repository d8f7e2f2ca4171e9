import { By, type WebDriver, type WebElement } from "selenium-webdriver";

/** A button of the window by its text or its accessible label. */
export function button(driver: WebDriver, name: string): Promise<WebElement> {
  return driver.findElement(By.xpath(`//button[normalize-space()='${name}' or @aria-label='${name}']`));
}
