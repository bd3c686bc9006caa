// WebKitGTK's MiniBrowser (WebKit, Safari's engine) through
// WebKitWebDriver, by the WebDriver client beside the driver: the few
// calls the driver's commands make of a browser.
import { WebDriverSession } from '../webdriver.mjs';

export class WebKitBrowser {
  static async start({ program, driver, xvfb, scratch, patience }) {
    return new WebKitBrowser(await WebDriverSession.start({ driver, browser: program, xvfb, home: scratch, patience }));
  }
  constructor(session) {
    this.session = session;
    this.requests = null;
    this.downloads = false;
  }
  async goto(url, { wrap, touch, dark, reducedMotion }) {
    if (wrap || touch || dark || reducedMotion) {
      throw new Error('WebKit here takes no script before the page, touch screen or system\'s settings');
    }
    await this.session.goto(url);
  }
  evaluate(fn, ...args) { return this.session.evaluate(fn, ...args); }
  expression(text) { return this.session.evaluate('() => (' + text + ')'); }
  click(selector) { return this.session.click(selector); }
  tap() { throw new Error('no touch screen in WebKit here'); }
  upload(selector, file) { return this.session.upload(selector, file); }
  // WebDriver gives a file input its file as a player's pick does, with
  // the events of one; its chooser is never shown.
  pick(selector, file) { return this.session.upload(selector, file); }
  press(...keys) { return this.session.press(...keys); }
  drop() { throw new Error('no drag of a folder in WebKit here'); }
  close() { return this.session.goto('about:blank'); }
  quit() { return this.session.quit(); }
}
