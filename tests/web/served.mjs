// The page served from 127.0.0.1 (Chromium gives the origin's private
// file system only to a page served from there), on a port of its own.
import fs from 'fs';
import http from 'http';

export class PageServer {
  constructor(pageFile) {
    this.pageFile = pageFile;
    this.server = null;
  }
  // The page's address, the server started on first use.
  async url() {
    if (!this.server) {
      this.server = http.createServer((request, response) => {
        response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
        response.end(fs.readFileSync(this.pageFile));
      });
      await new Promise((ready) => this.server.listen(0, '127.0.0.1', ready));
    }
    return `http://127.0.0.1:${this.server.address().port}/`;
  }
  close() {
    if (this.server) this.server.close();
  }
}
